// The weight of the new depth that one step of a current needs. The wave equation keeps a free wave at a weight of
// 0.5 and takes less from it the nearer the weight is to 0.5; a current carried across cells in a step needs more.
//
// The model is one step of the wave equation in a uniform current U over a flat bed of depth H, on a row of lumped
// linear elements of size Δx, for a Fourier mode exp(i k x): the velocity taken from its foot by linear
// interpolation, the old surface's pull and the old depth's transport by nodal gradients, the increment of the depth by
// the element-wise Laplacian, and the velocity's new share θu in the continuity equation. It depends only on the flow's
// Courant number U Δt / Δx and the waves' √(g H) Δt / Δx.
#pragma once

#include <map>
#include <vector>

namespace quirval::hydro {

/// The largest modulus, over the modes of a row, of the growth of one step with the new depth weighted `depth_weight`.
double step_growth(double depth_weight, double flow_courant, double wave_courant, double velocity_weight);

/// The least depth weight from 0.5 up at which no mode grows; 1 when even 1 does not hold them (a current that
/// outruns its waves).
double least_depth_weight(double flow_courant, double wave_courant, double velocity_weight);

/// The weight that a point needs, from its Courant numbers: the largest least weight over the flow Courant numbers up
/// to its own (the least weight is not monotone in them), and no less than `floor`. It is interpolated between the
/// nodes of a grid of 0.05 for the flow and 0.25 for the waves, taken one bin to the safe side, so that it changes
/// continuously with the flow; each node's answer is kept for the run. Where the weight that slower currents need holds
/// a row's modes one step of the model says so, and the least weight is sought only where it does not.
class DepthWeights {
 public:
  explicit DepthWeights(double velocity_weight, double floor = 0.5)
      : velocity_weight_(velocity_weight), floor_(floor) {}
  double needed(double flow_courant, double wave_courant);

 private:
  /// The envelope at the grid's node: waves of `wave` bins, currents of `flow` bins.
  double envelope(int wave, int flow);

  double velocity_weight_, floor_;
  std::map<int, std::vector<double>> envelopes_;  ///< by wave Courant number, from still water up
};

}  // namespace quirval::hydro
