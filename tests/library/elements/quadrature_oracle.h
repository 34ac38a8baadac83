// Integrals over one element by Gauss quadrature, with shape functions of its own: it shares nothing with the forms.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "library/mesh/mesh.h"

namespace quirval::test {

/// A function at one point. On boundary elements only the value is set.
struct Sample {
  double value = 0;
  double dx = 0, dy = 0, dz = 0;
  double layer_dx = 0, layer_dy = 0, dzeta = 0;  ///< in a prism's coordinates (x, y, ζ)

  double d(int axis) const { return axis == 0 ? dx : axis == 1 ? dy : dz; }
  operator double() const { return value; }
};

class QuadraturePoint {
 public:
  using Coordinates = std::array<double, 3>;

  /// `reference` is the position in the reference element of the family of `elm`.
  QuadraturePoint(const FeMesh& mesh, Discretisation elm, int element, Coordinates reference, double reference_weight);

  Sample shape(Discretisation elm, int k) const;
  /// Interpolated as its own code says. On a boundary element, a field of the domain is found through `nbor`.
  Sample field(const Vector& values, int column = 0) const { return field_as(values.elm(), values, column); }
  Sample field_as(Discretisation elm, const Vector& values, int column = 0) const;
  /// From one value for each local point.
  Sample interpolate(Discretisation elm, const std::function<double(int)>& value_at) const;
  /// From one column for each local point.
  Sample local_field(Discretisation elm, const Vector& values) const;

  int element;
  double weight = 0;     ///< its share of the true length, area or volume
  double height = 1;     ///< ∂z/∂ζ in a prism
  Coordinates normal{};  ///< unit vector, on a boundary element

 private:
  const FeMesh& mesh_;
  Discretisation family_;
  Coordinates reference_;
  bool on_boundary_;
  std::array<Coordinates, 3> tangent_{};  ///< ∂(x, y, z)/∂reference[m]
};

int local_point_count(Discretisation elm);
/// Of the mesh's elements or boundary elements, as `elm` asks.
int element_count(const FeMesh& mesh, Discretisation elm);

/// Five Gauss points in each direction of the collapsed element; a triangle is first cut in three at its centre.
std::vector<QuadraturePoint> quadrature_points(const FeMesh& mesh, Discretisation elm, int element);

using VectorIntegrand = std::function<double(const QuadraturePoint& at, Sample phi)>;
using MatrixIntegrand = std::function<double(const QuadraturePoint& at, Sample phi, Sample psi)>;

std::vector<double> integrate_vector(const FeMesh& mesh, Discretisation elm, int element, const VectorIntegrand& form);

/// The terms row by row.
std::vector<double> integrate_matrix(const FeMesh& mesh, Discretisation rows, Discretisation cols, int element,
                                     const MatrixIntegrand& form);

}  // namespace quirval::test
