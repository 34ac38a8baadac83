// The adjoint run: it walks back through the records of a direct run, and gathers the gradient of the cost.
//
// A direct step solves A x(n+1) = b(x(n)), so its adjoint solves Aᵀ p(n+1) = ∂J/∂x(n+1) + (∂b/∂x − ∂A/∂x x)ᵀ p(n+2),
// and adds −pᵀ ∂A/∂K x to the gradient. Advection and diffusion are left out of the right-hand side.
#pragma once

#include <functional>

#include "hydro/estimation/comparison.h"
#include "hydro/estimation/zones.h"
#include "library/solvers/workspace.h"

namespace quirval::hydro {

/// Sets `coefficient` to −cf |u| / (2h), 1/s, at every point of the velocity, as `friction_uniform_law` and then
/// `fricti` give it for that state and the present `chestr`.
using ImplicitFriction = std::function<void(const Vector& h, const Vector& u, const Vector& v, Vector& coefficient)>;

/// Adds `factor` times the derivative of the continuity's right-hand side by the old level that the hold of the surface
/// beside the inflows makes, less its sign, applied to `level`.
using SurfaceHold = std::function<void(const Vector& level, Vector& result, double factor)>;

class AdjointSweep {
 public:
  /// Stops unless the settings are ones that have an adjoint. All arguments must outlive the sweep.
  AdjointSweep(const FlowSettings& settings, const FeMesh& mesh, const Zones& zones, Comparison& comparison);

  /// Takes the place of the initial conditions. The flow becomes that of one step before the end, and the time that of
  /// one step after it, so the clock must hold the time step.
  void adjoint_sweep_start(FlowState& state);

  /// Reverses one step, then gives the flow the level before `hn`. `mat` holds the nine matrices of the coupled system,
  /// row by row, as `propag` has assembled them. It acts in the last sub-iteration only.
  void propag_adj(FlowState& state, const MatrixBlock& mat, const ImplicitFriction& friction, const SurfaceHold& hold,
                  SolverWorkspace& workspace);

  const ParameterSet& gradj() const { return gradj_; }

  /// Told the right-hand sides and the unknowns after each step, if it is set.
  std::function<void(FlowLevel& rhs, FlowLevel& unknowns)> on_step;

 private:
  void transpose(const MatrixBlock& mat);
  void add_time_derivatives(const FlowState& state);
  void add_continuity_terms(const FlowState& state);
  void add_boundary_fluxes(Vector& rhs, const Vector& u, const Vector& v, const FlowState& state, bool along_y);
  void add_friction_terms(const ImplicitFriction& friction);
  void solve_system(const FlowState& state, SolverWorkspace& workspace);
  void add_to_gradient(const FlowState& state, const ImplicitFriction& friction);
  void move_back(FlowState& state);

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  const Zones& zones_;
  Comparison& comparison_;
  Discretisation ielmh_, ielmu_;
  int record_;                   ///< of `later_`
  bool has_later_mass_ = false;  ///< `depth_mass_` holds the first matrix of the step after the one being reversed

  FlowLevel later_;     ///< the direct state at the end of the step being reversed
  FlowLevel latest_;    ///< one step later still
  FlowLevel unknowns_;  ///< of the continuity and the two momentum equations
  FlowLevel rhs_;
  FlowLevel zeros_;
  Vector held_;  ///< the hold of the surface of the step after the one being reversed, applied to its unknown depth
  FlowLevel adjdir_;  ///< on the boundary: the unknowns are 0 wherever the flow is prescribed
  MatrixBlock matadj_;
  ParameterSet gradj_;

  Matrix depth_mass_, velocity_mass_, divergence_;
  Vector slope_, bed_area_, vertex_area_, friction_, flux_;
  Vector row_sums_, kept_rows_;  ///< for the rows of the velocity mass that the step lumps
};

}  // namespace quirval::hydro
