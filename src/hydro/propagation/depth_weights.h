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
#include <utility>

namespace quirval::hydro {

/// The largest modulus, over the modes of a row, of the growth of one step with the new depth weighted `depth_weight`.
double step_growth(double depth_weight, double flow_courant, double wave_courant, double velocity_weight);

/// The least depth weight from 0.5 up at which no mode grows; 1 when even 1 does not hold them (a current that
/// outruns its waves).
double least_depth_weight(double flow_courant, double wave_courant, double velocity_weight);

/// The weight that a point needs, from its Courant numbers: the largest least weight over the flow Courant numbers up
/// to its own (the least weight is not monotone in them), Courant numbers rounded to the safe side on a grid of 0.05
/// for the flow and 0.25 for the waves, each answer kept for the run.
class DepthWeights {
 public:
  explicit DepthWeights(double velocity_weight) : velocity_weight_(velocity_weight) {}
  double needed(double flow_courant, double wave_courant);

 private:
  double velocity_weight_;
  std::map<std::pair<int, int>, double> least_, envelope_;
};

}  // namespace quirval::hydro
