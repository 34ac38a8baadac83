// The weight of the new depth that one step of a current needs. The wave equation keeps a free wave at a weight of
// 0.5 and takes less from it the nearer the weight is to 0.5; a current carried across cells in a step needs more.
//
// The model is one step of the wave equation in a uniform current U over a flat bed of depth H, on a row of lumped
// linear elements of size Δx, for a Fourier mode exp(i k x): the velocity taken from its foot by linear
// interpolation, the old surface's pull and the old depth's transport by nodal gradients, the transport upwinded as the
// continuity equation upwinds it, the increment of the depth by the element-wise Laplacian, and the velocity's new
// share θu in the continuity equation. It depends only on the flow's Courant number U Δt / Δx, the waves' √(g H) Δt /
// Δx and the upwinding: left without it, the model asks weights that the step does not need, and they damp every wave
// there.
//
// The coupled system solves the depth and the velocities together: its model takes the same row, the new velocity's
// share θu in the continuity equation and the new depth's share in the momentum equations, both through the nodal
// gradient, and the old depth's transport by the current as the continuity equation carries it, at the depth of the
// step's start.
#pragma once

#include <map>
#include <vector>

#include "library/advection/options.h"

namespace quirval::hydro {

/// The system whose step is modelled.
enum class StepSystem { wave_equation, coupled };

/// How far, in cells, the test functions of the continuity equation reach upstream along the flow under an upwinding
/// of the depth: a third of the element's length for the classical one, as its streamline vectors go, half the path of
/// a step for the modified one.
double upwind_reach(SupgOption upwinding, double flow_courant);

/// The largest modulus, over the modes of a row, of the growth of one step with the new depth weighted `depth_weight`,
/// the depth's transport upwinded by `upwind_cells`.
double step_growth(double depth_weight, double flow_courant, double wave_courant, double velocity_weight,
                   double upwind_cells = 0.0, StepSystem system = StepSystem::wave_equation);

/// The least depth weight from 0.5 up at which no mode grows; 1 when even 1 does not hold them (a current that
/// outruns its waves).
double least_depth_weight(double flow_courant, double wave_courant, double velocity_weight, double upwind_cells = 0.0,
                          StepSystem system = StepSystem::wave_equation);

/// The weight that a point needs, from its Courant numbers: the largest least weight over the flow Courant numbers up
/// to its own (the least weight is not monotone in them), and no less than `floor`. It is interpolated between the
/// nodes of a grid of 0.05 for the flow and 0.25 for the waves, taken one bin to the safe side, so that it changes
/// continuously with the flow; each node's answer is kept for the run. Where the weight that slower currents need holds
/// a row's modes one step of the model says so, and the least weight is sought only where it does not.
class DepthWeights {
 public:
  explicit DepthWeights(double velocity_weight, double floor = 0.5, SupgOption depth_upwinding = SupgOption::none,
                        StepSystem system = StepSystem::wave_equation)
      : velocity_weight_(velocity_weight), floor_(floor), upwinding_(depth_upwinding), system_(system) {}
  double needed(double flow_courant, double wave_courant);

 private:
  /// The envelope at the grid's node: waves of `wave` bins, currents of `flow` bins.
  double envelope(int wave, int flow);

  double velocity_weight_, floor_;
  SupgOption upwinding_;
  StepSystem system_;
  std::map<int, std::vector<double>> envelopes_;  ///< by wave Courant number, from still water up
};

}  // namespace quirval::hydro
