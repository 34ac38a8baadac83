// The flux balance of the schemes of Roe, Zokagoa and Tchamen, and of HLLC and WAF.
#pragma once

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/finite_volumes/lanes.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Adds to `balance` the HLLC flux, with the hydrostatic reconstruction, of every face but those between two cells no
/// deeper than `single_dry_depth`. With `wide`, which needs a processor that `has_wide_lanes`, the faces go four at a
/// time rather than two, to the same bits.
void add_hllc_fluxes(FluxBalance& balance, const CellInterfaces& interfaces, std::span<const CellState> states,
                     double gravity, bool wide = has_wide_lanes());

class RiemannFluxes {
 public:
  /// The interfaces must outlive this object.
  RiemannFluxes(const FlowSettings& settings, const CellInterfaces& interfaces);

  /// The balance of `water`, with the bottom, the boundary conditions and the time step of `state`.
  void evaluate(FluxBalance& balance, const ConservedState& water, const FlowState& state);

 private:
  /// A face that is no deeper than this on both sides, m, passes nothing.
  struct DryDepths {
    double inner = single_dry_depth;
    double boundary = dry_depth;
  };

  template <class InnerFlux, class BoundaryFlux, class AddInnerFluxes = std::nullptr_t>
  void sum_fluxes(FluxBalance& balance, const ConservedState& water, const FlowState& state, DryDepths dry,
                  InnerFlux inner_flux, BoundaryFlux boundary_flux, AddInnerFluxes add_inner_fluxes = nullptr);
  template <InterfaceFlux (*flux)(const SideState&, const SideState&, double)>
  void sum_two_sided_fluxes(FluxBalance& balance, const ConservedState& water, const FlowState& state, DryDepths dry);
  void flux_roe(FluxBalance& balance, const ConservedState& water, const FlowState& state);
  void flux_hllc(FluxBalance& balance, const ConservedState& water, const FlowState& state);
  void hyd_waf(FluxBalance& balance, const ConservedState& water, const FlowState& state);

  FiniteVolumeScheme scheme_;
  double gravity_;
  const CellInterfaces& interfaces_;
  std::vector<CellState> cells_;
  std::vector<std::array<int, 2>> far_nodes_;  ///< for WAF only
  bool wide_lanes_ = has_wide_lanes();
  /// The centred fluxes leave out of each face the pressure of its cell at rest, which cancels round the cell. A face
  /// that passes the physical flux of a state of its own, such as an entering inflow's, passes that state's thrust
  /// less the cell's, g h²/2: with the whole thrust that face alone would push its cell inwards by the cell's own
  /// pressure, and hold the first cell of an inlet faster than its waves, behind a jump that the river cannot drown.
  bool leaves_out_rest_pressure_ = false;
};

}  // namespace quirval::hydro
