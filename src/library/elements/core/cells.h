// One element of a mesh, as a weak form sees it: its fields, its derivatives and its integral.
//
//   const auto phi = test_function<linear>;
//   const auto psi = trial_function<quasi_bubble>;
//   const auto f = cell.field<linear>(*inputs.f);
//   cell.integral(xmul * f * phi * cell.dx(psi))      a LocalMatrix<3, 4>
//   cell.integral(xmul * cell.dx(f) * phi)            a LocalVector<3>
//   cell.mean(f * f)                                  a number
//
// Products are formed as they are written, so put plain numbers first and keep common factors outside sums.
// What a form does not use of a cell is never loaded or computed.
#pragma once

#include <cmath>

#include "library/elements/core/weak_form.h"
#include "library/mesh/mesh.h"

namespace quirval::forms {

/// The image of the reference element of the given dimension (of its base, for a prism or a quadrilateral).
template <int dimension>
struct Cell {
  /// A number, a `LocalVector` if the integrand has a test function, a `LocalMatrix` if it also has a trial function.
  template <class Integrand>
  auto integral(const Integrand& integrand) const {
    return reference_integral<dimension>(pulled_back(integrand, det));
  }

  /// The matrix of a form that is symmetric in its test and trial functions, to be stored as such.
  template <class Integrand>
  auto symmetric_integral(const Integrand& integrand) const {
    return reference_matrix<dimension, true>(pulled_back(integrand, det));
  }

  /// The mean of an expression without derivatives.
  template <class Integrand>
  static double mean(const Integrand& integrand) {
    if constexpr (rank_of<Integrand> == Rank::number)
      return integrand;
    else
      return simplices_per_cube * reference_integral<dimension>(integrand);
  }

  const FeMesh& mesh;
  int element;
  double det = 0;  ///< the length, twice the area, or six times the signed volume

 protected:
  static constexpr double simplices_per_cube = factorial(dimension);

  /// A plain number for a discretisation with one value per element.
  template <Discretisation elm, class PointOf>
  auto gather(const Vector& values, int column, const PointOf& point_of) const {
    if constexpr (is_per_element(elm))
      return values(element, column);
    else
      return tabulate<Field<elm>>([&](int k) { return values(point_of(k), column); });
  }
};

/// A triangle or a tetrahedron of the domain.
template <int dimension>
struct DomainCell : Cell<dimension> {
  using Gradient = std::array<double, dimension + 1>;

  static int count(const FeMesh& on) { return on.nelem; }
  int point(int k) const { return this->mesh.ikle(this->element, k); }

  /// A column of `values`, read as `elm` whatever its own code: `linear` takes the vertices of a richer field.
  template <Discretisation elm>
  auto field(const Vector& values, int column = 0) const {
    return this->template gather<elm>(values, column, [this](int k) { return point(k); });
  }

  /// A field that is discontinuous between elements: one column of `values` for each local point.
  template <Discretisation elm>
  Field<elm> local_field(const Vector& values) const {
    return tabulate<Field<elm>>([&](int k) { return values(this->element, k); });
  }

  /// ∂q/∂x, ∂q/∂y or ∂q/∂z for `axis` 0, 1 or 2, where q is a field, a shape function, or the product of the two.
  template <class Q>
  auto d(int axis, const Q& q) const {
    const auto g = [&](int k) { return axis == 0 ? gx[k] : axis == 1 || dimension == 2 ? gy[k] : gz[k]; };
    if constexpr (dimension == 2)
      return over_det<1>(g(1) * derivative<1>(q) + g(2) * derivative<2>(q), this->det);
    else
      return over_det<1>(g(1) * derivative<1>(q) + g(2) * derivative<2>(q) + g(3) * derivative<3>(q), this->det);
  }
  auto dx(const auto& q) const { return d(0, q); }
  auto dy(const auto& q) const { return d(1, q); }

  /// (u, v) · ∇q.
  auto along(const auto& u, const auto& v, const auto& q) const { return u * dx(q) + v * dy(q); }

  Gradient gx{}, gy{}, gz{};  ///< det · ∇L_k
};

struct Triangle : DomainCell<2> {
  Triangle(const FeMesh& on, int e) : DomainCell{{on, e, 2 * on.surfac[e]}} {
    const double x2 = on.xel(e, 1), x3 = on.xel(e, 2), y2 = on.yel(e, 1), y3 = on.yel(e, 2);
    gx = {y2 - y3, y3, -y2};
    gy = {x3 - x2, -x3, x2};
  }

  double area() const { return mesh.surfac[element]; }
};

/// A coefficient that multiplies only gradients of `elm`. Linear ones are constant and see just its mean, which is
/// cheaper and gives the same integral.
template <Discretisation elm>
auto seen_by_gradients(const auto& coefficient) {
  if constexpr (elm == linear)
    return Triangle::mean(coefficient);
  else
    return coefficient;
}

/// A prism in the coordinates (x, y, ζ): `dx` and `dy` are taken at constant ζ, and `integral` is over dx dy dζ.
/// Since the volume element is h dx dy dζ, an integrand over the volume carries `h` or one derivative `h_d…`.
struct Prism : Triangle {
  Prism(const FeMesh& on, int e) : Triangle(on, e), z(field<prism>(on.z)), h{{z[3] - z[0], z[4] - z[1], z[5] - z[2]}} {}

  /// ∂q/∂ζ, which is h ∂q/∂z.
  auto dzeta(const auto& q) const { return derivative<vertical>(q); }

  /// h ∂q/∂x or h ∂q/∂y at constant z, for `axis` 0 or 1.
  auto h_d(int axis, const auto& q) const { return h * d(axis, q) - d(axis, z) * dzeta(q); }
  auto h_dx(const auto& q) const { return h_d(0, q); }
  auto h_dy(const auto& q) const { return h_d(1, q); }

  double shortest_edge() const { return std::min({h[0], h[1], h[2]}); }
  /// Whether the lower triangle reaches above the lowest point of the upper one.
  bool planes_overlap() const { return std::max({z[0], z[1], z[2]}) > std::min({z[3], z[4], z[5]}); }

  Field<prism> z;   ///< elevations, m
  Field<linear> h;  ///< heights of the vertical edges, m
};

using Point3 = std::array<double, 3>;

inline Point3 cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

/// Its orientation is not tested: `det` keeps its sign.
struct Tetrahedron : DomainCell<3> {
  Tetrahedron(const FeMesh& on, int e) : DomainCell{{on, e}} { set_elevations(field<tetrahedron>(on.z)); }

  /// Moves the points along their verticals, as for a form in layer coordinates.
  void set_elevations(const Field<tetrahedron>& z) {
    const auto x = field<tetrahedron>(mesh.x), y = field<tetrahedron>(mesh.y);
    const auto edge = [&](int k) { return Point3{x[k] - x[0], y[k] - y[0], z[k] - z[0]}; };
    const Point3 a = cross(edge(2), edge(3)), b = cross(edge(3), edge(1)), c = cross(edge(1), edge(2));
    const auto gradient = [&](int axis) { return Gradient{-(a[axis] + b[axis] + c[axis]), a[axis], b[axis], c[axis]}; };
    gx = gradient(0);
    gy = gradient(1);
    gz = gradient(2);
    det = edge(1)[0] * a[0] + edge(1)[1] * a[1] + edge(1)[2] * a[2];
  }

  /// In a mesh cut from prisms: the plane of local point k, and the height of the layer on each point's vertical.
  int plane(int k) const { return point(k) / mesh.base.npoin; }
  Field<tetrahedron> layer_heights() const {
    const int npoin2 = mesh.base.npoin, lower_plane = std::min({plane(0), plane(1), plane(2), plane(3)});
    return tabulate<Field<tetrahedron>>([&](int k) {
      const int foot = lower_plane * npoin2 + point(k) % npoin2;
      return mesh.z[foot + npoin2] - mesh.z[foot];
    });
  }

  auto dz(const auto& q) const { return d(2, q); }

  using DomainCell::along;
  auto along(const auto& u, const auto& v, const auto& w, const auto& q) const { return along(u, v, q) + w * dz(q); }
};

/// An element of the boundary.
template <int dimension>
struct BoundaryCell : Cell<dimension> {
  static int count(const FeMesh& on) { return on.neleb; }
  int boundary_point(int k) const { return this->mesh.boundary.iklbor(this->element, k); }
  int point(int k) const { return this->mesh.boundary.nbor[boundary_point(k)]; }

  /// A field that is numbered along the boundary.
  template <Discretisation elm>
  auto field(const Vector& values, int column = 0) const {
    return this->template gather<elm>(values, column, [this](int k) { return boundary_point(k); });
  }

  /// A field of the domain on this element, as one of the boundary discretisation `elm`.
  template <Discretisation elm>
  Field<elm> trace(const Vector& values, int column = 0) const {
    return this->template gather<elm>(values, column, [this](int k) { return point(k); });
  }

  /// A component of the unit normal, which points outwards from a side of the mesh.
  auto n(int axis) const { return over_det<1>(normal[axis], this->det); }

  Point3 normal{};  ///< of length `det`
};

struct BoundarySegment : BoundaryCell<1> {
  BoundarySegment(const FeMesh& on, int b) : BoundaryCell{{on, b, on.boundary.lgseg[b]}} {
    constexpr int scaled = SegmentNormal::starting_scaled;
    normal = {on.boundary.xsgbor(b, scaled), on.boundary.ysgbor(b, scaled), 0};
  }

  /// The derivative along the segment.
  auto ds(const auto& q) const { return over_det<1>(derivative<1>(q), det); }
};

struct BoundaryTriangle : BoundaryCell<2> {
  BoundaryTriangle(const FeMesh& on, int b) : BoundaryCell{{on, b}} {
    const auto x = trace<boundary_triangle>(on.x), y = trace<boundary_triangle>(on.y),
               z = trace<boundary_triangle>(on.z);
    normal = cross({x[1] - x[0], y[1] - y[0], z[1] - z[0]}, {x[2] - x[0], y[2] - y[0], z[2] - z[0]});
    det = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  }
};

/// A vertical side of a prism in the coordinates (s, ζ): an integrand over its area carries `h`. A face that belongs
/// to no element has no length.
struct SideQuadrilateral : BoundaryCell<1> {
  SideQuadrilateral(const FeMesh& on, int b) : BoundaryCell{{on, b}} {
    const int e = on.boundary.nelbor[b];
    if (e == no_element) return;
    const int first = on.boundary.nulone(b, 0), second = on.boundary.nulone(b, 1);
    normal = {on.yel(e, second) - on.yel(e, first), on.xel(e, first) - on.xel(e, second), 0};
    det = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1]);
    const auto z = trace<lateral_quadrilateral>(on.z);
    h = {{z[3] - z[0], z[2] - z[1]}};
  }

  Field<boundary_linear> h;  ///< heights above the two ends of the foot, m
};

}  // namespace quirval::forms
