// The Galerkin projection that ends the weak form of the characteristics.
#pragma once

#include <span>
#include <vector>

#include "library/advection/characteristics/interpolate.h"
#include "library/advection/characteristics/weak_form/quadrature.h"
#include "library/objects/matrix.h"
#include "library/solvers/solver_options.h"
#include "library/solvers/workspace.h"

namespace quirval {

struct WeakForm {
  int ngauss = 3;        ///< Gauss points in each element
  double lumping = 0.0;  ///< 0 for the consistent mass matrix, 1 for the lumped one
  SolverOptions solver{};
};

/// Where the field that the feet of each node's Gauss points read lies: the values at the vertices of the elements
/// that hold those feet, and the values found there.
struct FootRange {
  std::vector<double> lowest;
  std::vector<double> highest;
};

class WeakProjection {
 public:
  /// `mesh` is the triangle or prism mesh of the fields, and `unsv2d` the inverse of the integral of each of its basis
  /// functions. They and the workspace must outlive this object. An unknown `ngauss` stops the run.
  WeakProjection(const FeMesh& mesh, const WeakForm& settings, const Vector& unsv2d, SolverWorkspace& workspace);

  std::span<const GaussPoint> rule() const { return rule_; }

  /// The same fields, bound for this object's own storage at `ng` Gauss points.
  CarriedFields at_gauss_points(const CarriedFields& fields, int ng);
  /// Room for the feet of the `ng` Gauss points, which `char_weak` reads.
  std::span<Foot> feet(int ng);

  /// ∫ f φᵢ for each node, from the values of f at the Gauss points.
  const Vector& assemble(std::span<const double> at_gauss);

  /// Solves ((1 − λ) M + λ lumped M) F = ∫ f φ into `result.at_feet`, from the values at the feet of `feet()`, and
  /// brings it back towards the lumped solution, which is a mean of those values, wherever it leaves the range of
  /// the field around the feet (`result.values`). The points of a quasi-bubble or quadratic result that are not
  /// vertices follow linearly.
  void char_weak(std::span<const double> at_gauss, const CarriedField& result, bool listing);

  /// The range that the projection of node i keeps to, for a field whose values at the feet are `at_gauss`.
  const FootRange& foot_range(std::span<const double> field, std::span<const double> at_gauss);

 private:
  void add_triangle(int element, std::span<const double> values);
  void add_prism(int element, std::span<const double> values);
  void build_mass_matrix();
  void limit(std::span<const double> at_gauss, std::span<const double> field);
  template <int Corners>
  void limit_elements();

  const FeMesh& mesh_;
  WeakForm settings_;
  const Vector& unsv2d_;
  SolverWorkspace& workspace_;
  std::span<const GaussPoint> rule_;
  std::vector<double> ftiwea_;  ///< the values at the feet of the Gauss points, field after field
  std::vector<CarriedField> gauss_fields_;
  std::vector<Foot> feet_;
  Matrix mass_;
  Matrix element_mass_;  ///< M itself, element by element, whatever the storage of the system
  Vector lumped_;
  Vector row_sums_;  ///< ∫ φᵢ
  Vector rhs_;
  Vector solution_;
  FootRange range_;
  std::vector<double> lumped_solution_;
  std::vector<double> gains_, losses_;  ///< the sums of the positive and of the negative corrections at each node
};

}  // namespace quirval
