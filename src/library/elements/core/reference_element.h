// The shape functions of every discretisation, and the fields that they interpolate on one element.
#pragma once

#include "library/elements/core/barycentric_polynomial.h"
#include "library/objects/discretisation.h"

namespace quirval::forms {

using enum Discretisation;

template <int dimension>
constexpr auto linear_shapes() {
  std::array<Polynomial<Space{dimension, 1}>, dimension + 1> shapes;
  for (int k = 0; k <= dimension; ++k) shapes[k] = barycentric<dimension>(k);
  return shapes;
}

/// The vertices, then the middle of each side (k, k + 1).
template <int dimension>
constexpr auto quadratic_shapes() {
  constexpr int vertices = dimension + 1, sides = binomial(vertices, 2);
  constexpr auto L = linear_shapes<dimension>();
  std::array<Polynomial<Space{dimension, 2}>, vertices + sides> shapes;
  for (int k = 0; k < vertices; ++k) shapes[k] = L[k] * (2 * L[k] - 1);
  for (int k = 0; k < sides; ++k) shapes[vertices + k] = 4 * L[k] * L[(k + 1) % vertices];
  return shapes;
}

/// The vertices, then the centre. On piece m they are L_k − L_m and 3 L_m.
constexpr auto quasi_bubble_shapes() {
  constexpr auto L = linear_shapes<2>();
  std::array<Polynomial<Space{2, 1, 0, 3}>, 4> shapes;
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 4; ++k) {
      const auto on_piece = k < 3 ? L[k] - L[m] : 3 * L[m];
      std::copy_n(on_piece.values, 3, shapes[k].values + shapes[k].start(m));
    }
  return shapes;
}

inline constexpr Polynomial<Space{0, 0, 1}> lower_weight{{1, 0}};  ///< 1 − ζ
inline constexpr Polynomial<Space{0, 0, 1}> upper_weight{{0, 1}};  ///< ζ

/// The lower triangle, then the upper one.
constexpr auto prism_shapes() {
  constexpr auto L = linear_shapes<2>();
  return std::array{L[0] * lower_weight, L[1] * lower_weight, L[2] * lower_weight,
                    L[0] * upper_weight, L[1] * upper_weight, L[2] * upper_weight};
}

/// Round the face, starting along its foot.
constexpr auto quadrilateral_shapes() {
  constexpr auto L = linear_shapes<1>();
  return std::array{L[0] * lower_weight, L[1] * lower_weight, L[1] * upper_weight, L[0] * upper_weight};
}

constexpr bool is_per_element(Discretisation elm) { return elm == per_element(elm); }

/// The shape functions of a discretisation, in the order of its local points.
template <Discretisation elm>
inline constexpr auto shapes = [] {
  // clang-format off
  if constexpr (is_per_element(elm)) return std::array{one<Space{}>};
  else if constexpr (elm == boundary_linear) return linear_shapes<1>();
  else if constexpr (elm == boundary_quadratic) return quadratic_shapes<1>();
  else if constexpr (elm == linear || elm == lateral_triangle || elm == boundary_triangle) return linear_shapes<2>();
  else if constexpr (elm == quasi_bubble) return quasi_bubble_shapes();
  else if constexpr (elm == quadratic) return quadratic_shapes<2>();
  else if constexpr (elm == tetrahedron || elm == cut_tetrahedron) return linear_shapes<3>();
  else if constexpr (elm == prism) return prism_shapes();
  else if constexpr (elm == lateral_quadrilateral) return quadrilateral_shapes();
  // clang-format on
}();

template <Discretisation elm>
inline constexpr int local_points = shapes<elm>.size();

/// What a form takes of a shape function: its value, or else its derivative in the direction of that number.
inline constexpr int value_itself = 0;

template <Discretisation elm, int taken>
inline constexpr auto shapes_taken = [] {
  if constexpr (taken == value_itself) {
    return shapes<elm>;
  } else {
    std::array<decltype(shape_derivative<taken>(shapes<elm>[0])), local_points<elm>> derivatives;
    for (int k = 0; k < local_points<elm>; ++k) derivatives[k] = shape_derivative<taken>(shapes<elm>[k]);
    return derivatives;
  }
}();

/// A function on one element, given by its values at the local points: `Field<linear>{{f1, f2, f3}}`.
template <Discretisation elm>
struct Field {
  static constexpr Rank rank = Rank::field;
  static constexpr Space space = shapes<elm>[0].space;
  static constexpr int size = local_points<elm>;

  constexpr double& operator[](int k) { return values[k]; }
  constexpr double operator[](int k) const { return values[k]; }
  constexpr double sum() const {
    double total = empty_sum;
    unrolled<size>([&](int k) { total += values[k]; });
    return total;
  }

  double values[size] = {};
};

/// The coefficients of the shape functions or their derivatives: one column for each local point from `first` on.
template <Discretisation elm, int taken, int first>
inline constexpr auto shape_coefficients = [] {
  const auto& functions = shapes_taken<elm, taken>;
  Table<shapes_taken<elm, taken>[0].size, local_points<elm>> table;
  for (int k = first; k < table.cols; ++k)
    for (int n = 0; n < table.rows; ++n) table.at[n][k] = functions[k].values[n];
  return table;
}();

template <Discretisation elm>
constexpr auto as_polynomial(const Field<elm>& field) {
  auto polynomial = filled_with<Polynomial<Field<elm>::space>>(empty_sum);
  add_product<shape_coefficients<elm, value_itself, 0>>(field.values, polynomial.values);
  return polynomial;
}

/// The derivative along a direction of the reference element; a plain number if it is constant. It is formed from the
/// differences F_k − F_0, so that of a constant field is exactly 0.
template <int direction, Discretisation elm>
constexpr auto derivative(const Field<elm>& field) {
  const auto rise = tabulate<Field<elm>>([&](int k) { return field[k] - field[0]; });
  auto slope = filled_with<Polynomial<derivative_space(Field<elm>::space, direction)>>(empty_sum);
  add_product<shape_coefficients<elm, direction, 1>>(rise.values, slope.values);
  if constexpr (decltype(slope)::size == 1)
    return slope.values[0];
  else
    return slope;
}

template <int direction>
constexpr Zero derivative(double) {
  return {};
}

// A field keeps its point values for as long as it can: they are fewer than the coefficients of its pieces.

template <Discretisation elm>
constexpr auto operator*(double factor, const Field<elm>& f) {
  return tabulate<Field<elm>>([&](int k) { return factor * f[k]; });
}

template <Discretisation elm>
constexpr auto operator+(double constant, const Field<elm>& f) {
  return tabulate<Field<elm>>([&](int k) { return constant + f[k]; });
}

template <Discretisation a, Discretisation b>
constexpr auto operator+(const Field<a>& f, const Field<b>& g) {
  if constexpr (a == b)
    return tabulate<Field<a>>([&](int k) { return f[k] + g[k]; });
  else
    return as_polynomial(f) + as_polynomial(g);
}

template <Discretisation a, Discretisation b>
constexpr auto operator*(const Field<a>& f, const Field<b>& g) {
  return as_polynomial(f) * as_polynomial(g);
}

template <Discretisation elm, Space space>
constexpr auto operator+(const Field<elm>& f, const Polynomial<space>& p) {
  return as_polynomial(f) + p;
}

template <Discretisation elm, Space space>
constexpr auto operator*(const Field<elm>& f, const Polynomial<space>& p) {
  return as_polynomial(f) * p;
}

}  // namespace quirval::forms
