// Which operations exist for which pairs of matrices, and how the others are refused.
#pragma once

#include <string_view>

#include "frame/listing.h"
#include "library/matrix/operations.h"

namespace quirval {

/// How the terms of N lie among those of M.
enum class Placement {
  alike,
  on_boundary,           ///< N is stored by boundary element
  on_boundary_segments,  ///< N is stored by segment, and its segments are the first of M
  on_layer,
};

/// One operation that has been found to exist for its operands.
struct OperationRequest {
  MatrixOperation operation;
  Matrix& m;
  const Matrix& n;
  std::string_view kernel;  ///< the name under which messages speak
  Placement placement;

  std::string_view code() const { return matrix_operation_codes[static_cast<int>(operation)]; }
  bool transposes() const { return code().find('T') != std::string_view::npos; }

  /// Stop the run with a message that names the kernel.
  [[noreturn]] void refuse(const Text& reason, char kind = ' ') const;
  [[noreturn]] void refuse_diagonal_kinds() const;
  [[noreturn]] void refuse_off_diagonal_kinds() const;
};

/// Stops the run unless a kernel has this operation for these matrices, and their kinds are defined.
OperationRequest choose_kernel(MatrixOperation operation, Matrix& m, const Matrix& n, const FeMesh& mesh);

}  // namespace quirval
