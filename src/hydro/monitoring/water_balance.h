// The balance of the water volume: what is in the domain against what came in, from step to step and since the start.
#pragma once

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Sums `flbor` over each liquid boundary, m³/s out. A wall point that passes water counts with its liquid neighbour.
std::vector<double> boundary_discharges(const Vector& flbor, const BoundaryValues& boundary,
                                        const MeshBoundary& contour);

/// `boundary_discharges` of the step's fluxes into `boundary_discharge`.
void sum_boundary_discharges(WaterFluxes& fluxes, const BoundaryValues& boundary, const MeshBoundary& contour);

/// Volumes in m³.
struct WaterBudget {
  double initial_volume = 0.0;
  double volume = 0.0;
  double entered = 0.0;    ///< through the liquid boundaries, since the start
  double added = 0.0;      ///< by sources, since the start
  double step_loss = 0.0;  ///< what the last step cannot account for
  double outflow = 0.0;    ///< through all liquid boundaries in the last step, m³/s
  /// Evaporation, positive: what the rain rate asked for and what the water held let it take, in the last step and
  /// since the start. Their difference is no loss: it is water that was not there.
  double step_evaporation_asked = 0.0, step_evaporation_taken = 0.0;
  double evaporation_asked = 0.0, evaporation_taken = 0.0;

  double total_loss() const { return initial_volume + added + entered - volume; }
};

class WaterBalance {
 public:
  /// Starts from the present state. The settings and the mesh must outlive this object.
  WaterBalance(const FlowSettings& settings, const FeMesh& mesh, const FlowState& state);

  /// Books the step that has just been computed.
  const WaterBudget& bilan(const FlowState& state);

 private:
  double volume_of(const FlowState& state);

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  Vector nodal_volumes_;
  WaterBudget budget_;
  bool first_step_ = true;
};

void print_step_balance(const WaterBudget& budget, const FlowState& state);
void print_final_balance(const WaterBudget& budget);

}  // namespace quirval::hydro
