// Products of a matrix and a vector by code:
//
//   matvec<"X=X+CAY">({.x = right_side, .a = diffusion, .y = tracer, .c = theta - 1.0}, mesh);
//
// X takes the discretisation of A's rows, or of its columns when T transposes it. X and Y may be the same object.
// Values at interface points are not completed.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "library/objects/matrix.h"
#include "library/objects/operation_code.h"

namespace quirval {

struct FeMesh;

inline constexpr std::array<std::string_view, 11> product_codes{
    "X=AY", "X=-AY", "X=X+AY", "X=X-AY", "X=CAY", "X=X+CAY", "X=TAY", "X=-TAY", "X=X+TAY", "X=X-TAY", "X=X+CTAY"};

/// X = factor · A·Y, with A transposed or not, and with the old X added or not.
struct ProductForm {
  bool accumulates = false;
  bool transposed = false;
  double factor = 1.0;
};

void matvct(const ProductForm& form, Vector& x, const Matrix& a, const Vector& y, const FeMesh& mesh);

// clang-format off
template <bool has_c> struct ProductOperands { Vector& x; const Matrix& a; const Vector& y; };
template <> struct ProductOperands<true>     { Vector& x; const Matrix& a; const Vector& y; const double& c; };
// clang-format on

template <OperationCode code>
void matvec(const ProductOperands<code.reads('C')>& operands, const FeMesh& mesh) {
  static_assert(std::ranges::count(product_codes, code.view()) == 1, "unknown operation code");
  ProductForm form{
      .accumulates = code.reads('X'), .transposed = code.reads('T'), .factor = code.reads('-') ? -1.0 : 1.0};
  if constexpr (code.reads('C')) form.factor = operands.c;
  matvct(form, operands.x, operands.a, operands.y, mesh);
}

}  // namespace quirval
