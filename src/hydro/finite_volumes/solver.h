// The explicit finite-volume step of the Saint-Venant equations.
#pragma once

#include <optional>
#include <utility>

#include "hydro/finite_volumes/body_forces.h"
#include "hydro/finite_volumes/kinetic/deferred_tracers.h"
#include "hydro/finite_volumes/riemann/riemann_fluxes.h"
#include "hydro/finite_volumes/time_step.h"

namespace quirval::hydro {

class FiniteVolumeSolver {
 public:
  /// Starts from the present depths, velocities and tracers. The mesh must have its dual cells and the state its
  /// `v2dpar`. All three arguments must outlive the solver.
  FiniteVolumeSolver(const FlowSettings& settings, const FeMesh& mesh, FlowState& state);
  FiniteVolumeSolver(const FiniteVolumeSolver&) = delete;
  FiniteVolumeSolver& operator=(const FiniteVolumeSolver&) = delete;

  /// One step from `hn` and the discharges that the last step left, with `smh` in m³/s. It sets the time step, the
  /// depths, the velocities, `flbor` and the source volume, and the tracers when they are due. The caller then
  /// advances the time.
  void volfin();

  /// A variable step is also held within the waves of the water that these points let in.
  void set_entering_water(EnteringWater entering) { entering_ = std::move(entering); }

  /// Null if there is no tracer, or if the scheme moves none.
  const DeferredTracers* tracers() const { return tracers_ ? &*tracers_ : nullptr; }

 private:
  void riemann_step();
  void kinetic_step();
  void evaluate_kinetic_fluxes(double fixed_step);
  /// Type 1 weirs pass through the boundary what they take from it.
  void balance_weirs();
  void move_tracers();
  void update_water();
  void publish_fluxes();

  const FlowSettings& settings_;
  FlowState& state_;
  CellInterfaces interfaces_;
  std::optional<EnteringWater> entering_;
  ConservedState water_;  ///< at the start of the step, then at its end
  FluxBalance balance_;
  BodyForces forces_;
  std::optional<FluxBalance> fluold_;  ///< the balance of the last step, kept only if the update weighs it in
  bool first_step_ = true;

  std::optional<RiemannFluxes> riemann_;
  std::optional<KineticFluxes> kinetic_;
  std::optional<DeferredTracers> tracers_;
  std::optional<ViscousTimeStep> viscous_;  ///< with a variable step and a viscous term
  double kinetic_time_step_ = 0.0;          ///< s, for `balance_`
  bool predicted_ = false;                  ///< `balance_` is already that of the coming step
};

}  // namespace quirval::hydro
