// A module's output variables together with the vectors that hold them.
#pragma once

#include <span>

#include "frame/output_variables.h"
#include "library/objects/vector.h"

namespace quirval {

/// A view: row k of `table` has its values in `*varsor[k]`. A row has none if its pointer is null or missing, or if its
/// vector is shorter than `npoin`.
struct VariableSet {
  std::span<const OutputVariable> table;
  std::span<Vector* const> varsor;
  int npoin = 0;  ///< values of each variable in a file

  int size() const { return static_cast<int>(table.size()); }

  /// The first `npoin` values of a row; empty if it has none.
  std::span<double> values(int row) const {
    Vector* field = row < std::ssize(varsor) ? varsor[row] : nullptr;
    if (field == nullptr || field->empty() || field->size() < npoin) return {};
    return field->column(0).first(npoin);
  }
};

}  // namespace quirval
