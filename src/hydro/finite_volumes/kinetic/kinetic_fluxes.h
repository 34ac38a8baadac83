// The flux balance of the kinetic scheme, at first or second order, with the viscous term.
#pragma once

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/finite_volumes/kinetic/half_fluxes.h"
#include "hydro/finite_volumes/kinetic/reconstruction.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

class KineticFluxes {
 public:
  /// The interfaces must outlive this object. The increments of the bottom are those of `zf` for the whole run.
  KineticFluxes(const FlowSettings& settings, const CellInterfaces& interfaces, const Vector& zf);

  /// The balance of `water`, with the bottom and the boundary conditions of `state`. Returns the time step `dt`, or a
  /// shorter one if the boundaries or the reconstruction need it.
  double flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state, double dt);

  bool second_order() const { return second_order_; }
  /// [segment]: the discharge from left to right in the last balance, m³/s.
  std::span<const double> fluxte() const { return fluxte_; }
  /// [segment], second order only: the reconstructed depths of the last balance, and the increments of the bottom.
  std::span<const EndValues> hc() const { return hc_; }
  std::span<const EndValues> dsz() const { return dsz_; }

 private:
  void fv_gradients(FluxBalance& balance, const ConservedState& water);
  void limit_surface(const ConservedState& water, const Vector& zf);
  SideState reconstruct(int segment, int end, const SideState& cell);
  InterfaceFlux face_flux(int segment, const SideState& left, const SideState& right);
  void flucin(FluxBalance& balance, const ConservedState& water, const Vector& zf);
  double second_order_time_step() const;
  double kinetic_boundary_fluxes(FluxBalance& balance, const FlowState& state, double dt) const;

  const CellInterfaces& interfaces_;
  BoxDistribution box_;
  bool second_order_;
  double courant_;
  double viscosity_;  ///< m²/s; 0 without diffusion

  std::vector<CellState> cells_;
  std::vector<double> fluxte_;
  std::vector<double> field_;  ///< the one whose gradient is being computed
  FieldGradients surface_, u_, v_;
  IncrementBalancer balancer_;
  std::vector<EndValues> dsz_, surface_increments_, hc_;
  std::vector<double> emptying_rate_;  ///< [point]: the fastest at which a face drains its part of the cell, 1/s
};

}  // namespace quirval::hydro
