// Operations on matrices by code:
//
//   om<"M=M+CN">({.m = system, .n = diffusion, .c = theta}, mesh);
//   om<"M=DMD">({.m = system, .d = scaling}, mesh);
//
// T transposes N; D is a diagonal matrix given by its values. M and N may be the same object. An identity or a zero
// part reads as such whatever its array holds, and M takes the room that it needs.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "library/objects/matrix.h"
#include "library/objects/operation_code.h"

namespace quirval {

struct FeMesh;

// clang-format off
/// "M=X(M)" stores a symmetric matrix as a general one. "M=MSK(M)" multiplies the off-diagonal terms of each element by
/// its value of D. The last four add a matrix of the base triangles on the floor or the surface of a layered mesh. A
/// plain addition also takes an N that lives on the boundary of M's elements.
inline constexpr std::array<std::string_view, 20> matrix_operation_codes{
    "M=N", "M=CN", "M=TN", "M=M+N", "M=M+CN", "M=M+TN", "M=M+CTN", "M=MD", "M=DM", "M=DMD", "M=M-DN", "M=M-ND",
    "M=M+D", "M=0", "M=X(M)", "M=MSK(M)", "M=M+NF", "M=M+TNF", "M=M+NS", "M=M+TNS"};

/// In the order of the codes.
enum class MatrixOperation {
  copy, copy_scaled, copy_transposed, add, add_scaled, add_transposed, add_scaled_transposed, scale_columns, scale_rows,
  scale_both, subtract_dn, subtract_nd, add_diagonal, clear, generalise, mask, add_on_floor, add_transposed_on_floor,
  add_on_surface, add_transposed_on_surface,
};

template <bool has_n, bool has_d, bool has_c> struct MatrixOperandList;
template <> struct MatrixOperandList<false, false, false> { Matrix& m; };
template <> struct MatrixOperandList<true, false, false>  { Matrix& m; const Matrix& n; };
template <> struct MatrixOperandList<true, false, true>   { Matrix& m; const Matrix& n; const double& c; };
template <> struct MatrixOperandList<false, true, false>  { Matrix& m; std::span<const double> d; };
template <> struct MatrixOperandList<true, true, false>   { Matrix& m; const Matrix& n; std::span<const double> d; };
// clang-format on

template <OperationCode code>
using MatrixOperands = MatrixOperandList<code.reads('N'), code.reads('D') || code.is("M=MSK(M)"), code.reads('C')>;

template <OperationCode code>
constexpr MatrixOperation matrix_operation() {
  constexpr auto place = std::ranges::find(matrix_operation_codes, code.view()) - matrix_operation_codes.begin();
  static_assert(place < std::ssize(matrix_operation_codes), "unknown operation code");
  return static_cast<MatrixOperation>(place);
}

/// `om` with the operation chosen at run time. One that does not read N takes M in its place.
void apply_matrix_operation(MatrixOperation operation, Matrix& m, const Matrix& n, std::span<const double> d, double c,
                            const FeMesh& mesh);

template <OperationCode code>
void om(const MatrixOperands<code>& operands, const FeMesh& mesh) {
  const Matrix* n = &operands.m;
  std::span<const double> d;
  double c = 1.0;
  if constexpr (requires { operands.n; }) n = &operands.n;
  if constexpr (requires { operands.d; }) d = operands.d;
  if constexpr (requires { operands.c; }) c = operands.c;
  apply_matrix_operation(matrix_operation<code>(), operands.m, *n, d, c, mesh);
}

/// Stores both (i, j) and (j, i), unless the matrix already does.
inline void make_general(Matrix& matrix, const FeMesh& mesh) {
  if (matrix.offdiag_kind != OffDiagonalKind::general) om<"M=X(M)">({.m = matrix}, mesh);
}

/// Gives `y` the discretisations and the kinds of `x`, or of its transpose, but not its values.
void cpstmt(const Matrix& x, Matrix& y, const FeMesh& mesh, bool transpose = false);

}  // namespace quirval
