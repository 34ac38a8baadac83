// Which discretisations a kernel accepts, and the usual ways of refusing the others.
#pragma once

#include <initializer_list>
#include <string_view>

#include "library/elements/core/formula.h"

namespace quirval {
struct FeMesh;
}

namespace quirval::forms {

using enum Discretisation;

/// Up to three codes, with a number of columns if that matters. The default stands for a field that is not read.
struct Accepted {
  constexpr Accepted() = default;
  constexpr Accepted(Discretisation elm) : Accepted(elm, elm, elm) {}
  constexpr Accepted(Discretisation a, Discretisation b) : Accepted(a, b, b) {}
  constexpr Accepted(Discretisation a, Discretisation b, Discretisation c) : first(a), second(b), third(c) {}

  constexpr bool is_read() const { return first != none; }
  constexpr bool admits(Discretisation elm) const {
    return !is_read() || elm == first || elm == second || elm == third;
  }
  bool admits(const Vector& field) const { return admits(field.elm()) && (columns == 0 || field.columns() == columns); }

  Discretisation first = none;
  Discretisation second = none;
  Discretisation third = none;
  int columns = 0;
};

constexpr Accepted with_columns(int columns, Accepted codes) {
  codes.columns = columns;
  return codes;
}

inline constexpr Accepted any_tetrahedron{tetrahedron, cut_tetrahedron};
inline constexpr Accepted per_any_tetrahedron{per_tetrahedron, per_cut_tetrahedron};
inline constexpr Accepted any_boundary_triangle{lateral_triangle, boundary_triangle};

/// The fields that one row of a dispatch table reads: `{.f = linear, .u = quasi_bubble, .v = quasi_bubble}`.
struct AcceptedFields {
  Accepted f{}, g{}, h{}, u{}, v{}, w{};

  bool admit(const FormulaInputs& inputs) const;
  /// Applies `check_centre_points` to each field that is read.
  void check_centre_points(const FormulaInputs& inputs, const FeMesh& mesh) const;
};

/// Stops if `elm` is quasi-bubble while the mesh is quadratic: its fourth local point is then not the centre.
void check_centre_points(Discretisation elm, const FeMesh& mesh);

/// A field with the letter under which a message speaks of it.
struct LetteredField {
  char letter;
  const Vector& field;
};

/// "DISCRETIZATION OF F:" with the code and name of each field, then "CASE NOT IMPLEMENTED".
[[noreturn]] void refuse_fields(std::initializer_list<LetteredField> fields);

/// "KERNEL (IXOR) :", then the lines of `refuse_fields`.
[[noreturn]] void refuse_case(std::string_view kernel, std::initializer_list<LetteredField> fields);

/// "KERNEL (IXOR) :", then "DISCRETIZATION OF F NOT AVAILABLE:" with the code and name of the field.
[[noreturn]] void refuse_discretisation(std::string_view kernel, LetteredField culprit);

/// "KERNEL (IXOR) :", then "DISCRETIZATION OF F : " with the code of the field and " NOT AVAILABLE".
[[noreturn]] void refuse_code(std::string_view kernel, LetteredField culprit);

/// "KERNEL (IXOR) : TYPE OF F NOT IMPLEMENTED: " with the code of the first field that is not given on prisms.
[[noreturn]] void refuse_on_prisms(std::string_view kernel, std::initializer_list<LetteredField> fields);

}  // namespace quirval::forms
