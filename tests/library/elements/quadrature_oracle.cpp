/*
 * Sums integrands over one element at Gauss points, with shape functions written out once for
 * complex arguments. `quadrature_points` lays the points out in a reference element and builds a
 * `QuadraturePoint` for each, whose constructor maps it to the real element and fixes its weight
 * and normal. `shape` and the field functions then evaluate there, and `integrate_matrix` adds up
 * the weighted terms. The points keep a reference to the mesh, so it must outlive them.
 */
#include "quadrature_oracle.h"

#include <cmath>
#include <complex>

namespace quirval::test {
namespace {

using enum Discretisation;
using Coordinates = QuadraturePoint::Coordinates;
using Complex = std::complex<double>;

Complex shape_function(Discretisation elm, int k, const std::array<Complex, 3>& r) {
  const auto [s, t, zeta] = r;
  const Complex l[3] = {1.0 - s - t, s, t};
  switch (elm) {
    case boundary_linear: return k == 0 ? 1.0 - s : s;
    case boundary_quadratic:
      return k == 0 ? (1.0 - s) * (1.0 - 2.0 * s) : k == 1 ? s * (2.0 * s - 1.0) : 4.0 * s * (1.0 - s);
    case linear:
    case lateral_triangle:
    case boundary_triangle: return l[k];
    case quasi_bubble: {
      // Three times the smallest barycentric coordinate: 1 at the centre, 0 on the edges. Each
      // vertex function gives up a third of it. At l = (0.5, 0.3, 0.2) the centre has 0.6 and the
      // vertices 0.3, 0.1 and 0, which sum to 1. Complex numbers have no order, hence the
      // comparison of real parts.
      Complex centre = 3.0 * l[0];
      for (const Complex other : l)
        if (3 * other.real() < centre.real()) centre = 3.0 * other;
      return k == 3 ? centre : l[k] - centre / 3.0;
    }
    case quadratic: return k < 3 ? l[k] * (2.0 * l[k] - 1.0) : 4.0 * l[k - 3] * l[(k - 2) % 3];
    case tetrahedron:
    case cut_tetrahedron: return k == 0 ? 1.0 - s - t - zeta : r[k - 1];
    case prism: return l[k % 3] * (k < 3 ? 1.0 - zeta : zeta);
    case lateral_quadrilateral: return (k == 1 || k == 2 ? s : 1.0 - s) * (k < 2 ? 1.0 - t : t);
    default: return 1.0;
  }
}

/// By the complex step, which has no cancellation.
Coordinates reference_gradient(Discretisation elm, int k, const Coordinates& at) {
  // The imaginary part of f(x + ih) is h·f'(x) up to terms in h³, which vanish beside it at this
  // size. For 4s(1 − s) at s = 0.25 it is 2e-30, and the division gives 2.
  constexpr double step = 1e-30;
  Coordinates gradient{};
  for (int m = 0; m < 3; ++m) {
    std::array<Complex, 3> r{at[0], at[1], at[2]};
    r[m] += Complex(0, step);
    gradient[m] = shape_function(elm, k, r).imag() / step;
  }
  return gradient;
}

Coordinates cross(const Coordinates& a, const Coordinates& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Coordinates& a, const Coordinates& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

bool is_boundary(Discretisation elm) { return code_of(elm) < 10 || code_of(elm) >= 60; }

struct GaussPoint {
  double position, weight;
};

// The five-point Gauss-Legendre rule moved from [-1, 1] to [0, 1]: exact up to degree 9, with
// weights that sum to 1.
std::array<GaussPoint, 5> gauss_rule() {
  const double inner = std::sqrt(5 - 2 * std::sqrt(10.0 / 7)) / 6, outer = std::sqrt(5 + 2 * std::sqrt(10.0 / 7)) / 6;
  const double heavy = (322 + 13 * std::sqrt(70.0)) / 1800, light = (322 - 13 * std::sqrt(70.0)) / 1800;
  return {{{0.5 - outer, light}, {0.5 - inner, heavy}, {0.5, 64.0 / 225}, {0.5 + inner, heavy}, {0.5 + outer, light}}};
}

}  // namespace

int local_point_count(Discretisation elm) {
  if (elm == per_element(elm)) return 1;
  if (elm == boundary_linear) return 2;
  if (elm == quadratic || elm == prism) return 6;
  return elm == quasi_bubble || elm == tetrahedron || elm == cut_tetrahedron || elm == lateral_quadrilateral ? 4 : 3;
}

int element_count(const FeMesh& mesh, Discretisation elm) { return is_boundary(elm) ? mesh.neleb : mesh.nelem; }

QuadraturePoint::QuadraturePoint(const FeMesh& mesh, Discretisation elm, int e, Coordinates reference,
                                 double reference_weight)
    : element(e), mesh_(mesh), family_(linear_of(elm)), reference_(reference), on_boundary_(is_boundary(elm)) {
  const bool flat = code_of(elm) < 30;
  for (int k = 0; k < local_point_count(family_); ++k) {
    const int point = on_boundary_ ? mesh.boundary.nbor[mesh.boundary.iklbor(e, k)] : mesh.ikle(e, k);
    const Coordinates position{mesh.x[point], mesh.y[point], flat ? 0 : mesh.z[point]};
    const Coordinates gradient = reference_gradient(family_, k, reference);
    for (int m = 0; m < 3; ++m)
      for (int axis = 0; axis < 3; ++axis) tangent_[m][axis] += gradient[m] * position[axis];
  }
  // A flat element lacks one tangent, so the unit vector along z takes its place. For a boundary
  // segment (3, 4) the cross product is then (4, -3, 0): across the segment, and as long as it is,
  // 5.
  if (flat) tangent_[on_boundary_ ? 1 : 2] = {0, 0, 1};
  height = tangent_[2][2];
  normal = cross(tangent_[0], tangent_[1]);
  const double area = std::sqrt(dot(normal, normal));
  // The triple product is the Jacobian determinant with its sign, so an element numbered the other
  // way round would get negative weights. It needs the normal at full length, which is why that is
  // scaled to 1 only afterwards.
  weight = reference_weight * (on_boundary_ ? area : dot(normal, tangent_[2]));
  for (double& component : normal) component /= area;
}

Sample QuadraturePoint::shape(Discretisation elm, int k) const {
  Sample sample{shape_function(elm, k, {reference_[0], reference_[1], reference_[2]}).real()};
  if (on_boundary_) return sample;

  const Coordinates g = reference_gradient(elm, k, reference_);
  const Coordinates &a = tangent_[0], &b = tangent_[1], &c = tangent_[2];
  const Coordinates bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
  const auto along = [&](int axis) { return dot(g, {bc[axis], ca[axis], ab[axis]}) / dot(a, bc); };
  sample.dx = along(0);
  sample.dy = along(1);
  sample.dz = along(2);
  if (family_ == prism) {
    // At constant ζ instead of constant z: solves the 2 by 2 system of the horizontal parts of the
    // first two tangents, whose determinant is ab[2].
    sample.layer_dx = (g[0] * b[1] - g[1] * a[1]) / ab[2];
    sample.layer_dy = (g[1] * a[0] - g[0] * b[0]) / ab[2];
    sample.dzeta = g[2];
  }
  return sample;
}

Sample QuadraturePoint::interpolate(Discretisation elm, const std::function<double(int)>& value_at) const {
  Sample sum;
  for (int k = 0; k < local_point_count(elm); ++k) {
    const Sample one = shape(elm, k);
    for (const auto part :
         {&Sample::value, &Sample::dx, &Sample::dy, &Sample::dz, &Sample::layer_dx, &Sample::layer_dy, &Sample::dzeta})
      sum.*part += value_at(k) * (one.*part);
  }
  return sum;
}

Sample QuadraturePoint::field_as(Discretisation elm, const Vector& values, int column) const {
  if (elm == per_element(elm)) return {values(element, column)};
  if (!on_boundary_) return interpolate(elm, [&](int k) { return values(mesh_.ikle(element, k), column); });
  if (is_boundary(elm))
    return interpolate(elm, [&](int k) { return values(mesh_.boundary.iklbor(element, k), column); });
  // On the boundary a field of the domain reduces to its trace. A quasi-bubble field is linear
  // there, as its centre function is zero on the edges.
  return interpolate(elm == quadratic ? boundary_quadratic : family_,
                     [&](int k) { return values(mesh_.boundary.nbor[mesh_.boundary.iklbor(element, k)], column); });
}

Sample QuadraturePoint::local_field(Discretisation elm, const Vector& values) const {
  return interpolate(elm, [&](int k) { return values(element, k); });
}

std::vector<QuadraturePoint> quadrature_points(const FeMesh& mesh, Discretisation elm, int element) {
  std::vector<QuadraturePoint> points;
  const auto add = [&](Coordinates at, double weight) { points.emplace_back(mesh, elm, element, at, weight); };
  const Discretisation family = linear_of(elm);
  const auto rule = gauss_rule();
  for (const auto [a, wa] : rule) {
    if (family == boundary_linear) {
      add({a}, wa);
      continue;
    }
    for (const auto [b, wb] : rule) {
      // The square (a, b) is collapsed onto the triangle, and 1 - a is the Jacobian of that map.
      const double t = (1 - a) * b, weight = wa * wb * (1 - a), rest = 1 - a - t;
      if (family == lateral_quadrilateral) {
        add({a, b}, wa * wb);
      } else if (dimens(family) == 2) {
        // In each piece a different barycentric coordinate is the smallest: first 1 - s - t, then
        // s, then t. The quasi-bubble functions have their kinks where the smallest one changes,
        // so they are smooth within each piece.
        const double third = rest / 3;
        add({a + third, t + third}, weight / 3);
        add({third, a + third}, weight / 3);
        add({t + third, third}, weight / 3);
      } else {
        // Above the point a tetrahedron has only `rest` left, a prism its full height; the weight
        // shrinks by the same factor.
        const double top = family == prism ? 1 : rest;
        for (const auto [c, wc] : rule) add({a, t, top * c}, weight * wc * top);
      }
    }
  }
  return points;
}

std::vector<double> integrate_vector(const FeMesh& mesh, Discretisation elm, int element, const VectorIntegrand& form) {
  // The space with one value per element has a single shape function, the constant 1, which leaves
  // one column.
  return integrate_matrix(mesh, elm, per_element(elm), element,
                          [&](const QuadraturePoint& at, Sample phi, Sample) { return form(at, phi); });
}

std::vector<double> integrate_matrix(const FeMesh& mesh, Discretisation rows, Discretisation cols, int element,
                                     const MatrixIntegrand& form) {
  const int m = local_point_count(rows), n = local_point_count(cols);
  std::vector<double> terms(m * n);
  for (const QuadraturePoint& at : quadrature_points(mesh, rows, element))
    for (int i = 0; i < m; ++i) {
      const Sample phi = at.shape(rows, i);
      for (int j = 0; j < n; ++j) terms[i * n + j] += at.weight * form(at, phi, at.shape(cols, j));
    }
  return terms;
}

}  // namespace quirval::test
