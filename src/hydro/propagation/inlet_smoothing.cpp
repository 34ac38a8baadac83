// Along a boundary whose velocities are prescribed no momentum equation feels the free surface, and a surface that
// alternates from point to point has no weak gradient at the inner points of the mesh: nothing holds such a saw-tooth
// there, and an inflow that varies along the boundary sets it off. So each point of such a boundary that has both its
// neighbours on it lets water run to them along the boundary in proportion to
//
//   δ = η − (wa ηa + wb ηb),
//
// how far its free surface η stands above the line through theirs, wa and wb being the weights of the linear
// interpolation between them. What runs from the point to its neighbour a is β wa (δ(ηⁿ) + dh − dh_a), where
// β = α √(g h) (la + lb) / 2 grows with the celerity and the lengths of the two segments. The part in δ(ηⁿ) is
// explicit; the part in the increments is implicit, and on a saw-tooth it equals the first taken at the new time, so
// that the saw-tooth dies at any time step. A level surface, and one that leans evenly along a straight boundary, are
// left as they are: δ vanishes, and in a steady state so do the increments. The water only moves from point to point
// along the boundary, so the volume is kept; the depths that are rebuilt from the fluxes of the segments, and the
// tracers, take it as such. Where one of the three points is dry nothing runs: a bank above the water is no surface
// to even.
#include <algorithm>
#include <cmath>

#include "hydro/propagation/propagation_step.h"
#include "library/matrix/operations.h"
#include "library/mesh/boundary_type.h"

namespace quirval::hydro {
namespace {

/// β / (√(g h) l). At 1 a saw-tooth along an inlet loses more than half of itself at each step at a Courant number
/// near 1; more only flattens the smooth surface along the boundary, and makes the coupled system hard to solve.
constexpr double smoothing_strength = 1.0;
/// m: at or below this depth a point takes no part.
constexpr double dry_depth = 1e-3;

bool has_prescribed_velocity(const PropagationConditions& conditions, int k) {
  return prescribes_velocity(conditions.clu[k]) && prescribes_velocity(conditions.clv[k]) &&
         conditions.limpro.h[k] != ConditionKind::dirichlet;
}

}  // namespace

void PropagationStep::smooth_inlet_surfaces() {
  const PropagationConditions& conditions = state_.conditions;
  const MeshBoundary& boundary = mesh_.boundary;
  Vector& explicit_flux = state_.fluxes.inlet_smoothing;
  explicit_flux.fill(0.0);
  smoothing_conductance_.fill(0.0);
  smooths_inlets_ = false;
  if (ielmh_ != Discretisation::linear) return;

  const auto depth = [&](int k) { return flow_.hprop[boundary.nbor[k]]; };
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int a = boundary.previous(k), b = boundary.next(k);
    if (a == k || b == k || a == b || boundary.next(a) != k || boundary.previous(b) != k) continue;
    if (!has_prescribed_velocity(conditions, a) || !has_prescribed_velocity(conditions, k) ||
        !has_prescribed_velocity(conditions, b))
      continue;
    const double lowest = std::min({depth(a), depth(k), depth(b)});
    if (!(lowest > dry_depth)) continue;

    const double length_a = boundary.lgseg[a], length_b = boundary.lgseg[k];
    const double weight_a = length_b / (length_a + length_b), weight_b = length_a / (length_a + length_b);
    const double rise =
        surface_[boundary.nbor[k]] - weight_a * surface_[boundary.nbor[a]] - weight_b * surface_[boundary.nbor[b]];
    const double beta = smoothing_strength * std::sqrt(gravity_ * lowest) * 0.5 * (length_a + length_b);
    // Segment a runs from a to k, segment k from k to b.
    smoothing_conductance_[a] += beta * weight_a;
    smoothing_conductance_[k] += beta * weight_b;
    explicit_flux[a] -= beta * weight_a * rise;
    explicit_flux[k] += beta * weight_b * rise;
    smooths_inlets_ = true;
  }
  if (!smooths_inlets_) return;

  smoothing_.diag_kind = DiagonalKind::general;
  smoothing_.offdiag_kind = OffDiagonalKind::symmetric;
  smoothing_.diag.fill(0.0);
  for (int j = 0; j < mesh_.npbound; ++j) {
    const double conductance = smoothing_conductance_[j];
    smoothing_.offdiag[j] = -conductance;
    if (conductance == 0.0) continue;
    smoothing_.diag[j] += conductance;
    smoothing_.diag[boundary.next(j)] += conductance;
    cv1_[boundary.nbor[j]] -= explicit_flux[j];
    cv1_[boundary.nbor[boundary.next(j)]] += explicit_flux[j];
  }
  om<"M=M+N">({.m = am1_, .n = smoothing_}, mesh_);
}

/// What ran along each segment, with the increments that the solve found.
void PropagationStep::keep_inlet_smoothing_fluxes() {
  if (!smooths_inlets_) return;
  const MeshBoundary& boundary = mesh_.boundary;
  Vector& flux = state_.fluxes.inlet_smoothing;
  for (int j = 0; j < mesh_.npbound; ++j)
    if (const double conductance = smoothing_conductance_[j]; conductance != 0.0)
      flux[j] += conductance * (dh_[boundary.nbor[j]] - dh_[boundary.nbor[boundary.next(j)]]);
}

}  // namespace quirval::hydro
