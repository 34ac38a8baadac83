// What lies beyond a boundary face.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// The conditions of one boundary point.
struct FaceCondition {
  ConditionKind depth = ConditionKind::neumann;
  ConditionKind velocity = ConditionKind::neumann;
  double hbor = 0.0, ubor = 0.0, vbor = 0.0;
  double entry_depth = 0.0;  ///< m: the least depth that carries a prescribed velocity in, where the cell holds less

  /// Only the depth tells: the velocity is free along a wall too.
  bool wall() const { return depth == ConditionKind::neumann; }
  bool depth_imposed() const { return depth == ConditionKind::dirichlet; }
  bool velocity_imposed() const { return velocity == ConditionKind::dirichlet; }
};

inline FaceCondition face_condition(const FlowState& state, int k) {
  const BoundaryValues& values = state.boundary;
  return {state.conditions.limpro.h[k], state.conditions.limpro.u[k], values.hbor[k], values.ubor[k], values.vbor[k],
          values.entry_depth[k]};
}

/// Where a liquid boundary meets a wall at a corner of the contour, half of the corner point's cell lies along the
/// liquid boundary and half along the wall, whether the point's own codes are the wall's or the boundary's. The open
/// half passes water under the conditions of the boundary, through its own normal; the wall holds the other half by
/// the wall's normal. The mean of the two normals would let water through the wall, or turn the flow that leaves along
/// it.
struct BoundaryEnd {
  int conditions_of = 0;  ///< the liquid boundary point whose conditions hold on the open half
  BoundaryFace liquid = {}, wall = {};
};

/// Null unless boundary point `k` is such a corner: the contour turns at `k` more than at its neighbour, and one of its
/// neighbours is a wall and the other a liquid boundary, or `k` is a wall point with a liquid neighbour on one side.
std::optional<BoundaryEnd> boundary_end(const FlowState& state, const MeshBoundary& contour, int k);

/// The conditions on the open half of corner `k`'s cell: those of the boundary point they come from, with a prescribed
/// depth taken to the corner's own bottom, so that a corner that stands higher or lower than its neighbour holds the
/// boundary's level, not its neighbour's depth. Beside a dry neighbour the corner is held dry.
FaceCondition end_condition(const FlowState& state, const MeshBoundary& contour, const BoundaryEnd& end, int k);

/// Where the velocity is prescribed and the depth is free, the state in which the discharge enters a cell too shallow
/// to take it in slower than its waves; none where the cell can. The discharge is that of the prescribed velocity with
/// the depth of the cell, or with the condition's entry depth where the cell holds less. It enters at its critical
/// depth, or at the entry depth where that is more: every wave then runs inwards, and the flux through the face is that
/// of this state. With the depth of the cell, the velocity that carries the share of a draining cell would grow without
/// bound, and the momentum that it brings would drain the cell further.
std::optional<SideState> entering_state(const FaceCondition& condition, const SideState& inside,
                                        const PlaneVector& normal, double gravity);

/// Calls `visit(k, face, condition, liquid)` for the face of each boundary point that is no wall, and for the open half
/// of each corner's cell, with the conditions that hold there and their liquid boundary.
void for_each_open_face(const FlowState& state, const MeshBoundary& contour, std::span<const BoundaryFace> faces,
                        const std::function<void(int, const BoundaryFace&, const FaceCondition&, int)>& visit);

/// The faces of an outgoing discharge share it by the depth of their cells, and a cell too shallow for its share,
/// which it would have to let out faster than its waves, lets out only what its own state carries: beside a bank at
/// low water the boundary would let out less than the discharge while its deeper cells could pass more. So the
/// velocities of such a boundary take, for the step, the factor at which its faces let the discharge out in full:
/// those that can take their share take more. Returns that factor for each liquid boundary; 1 where the faces let it
/// out as they are. Where no factor would, the water having run short, the least factor at which they let out the most
/// that they can: the run goes on while that falls short by less than the check of the outflows allows. `let_out(face,
/// condition)` is the volume flux of the scheme through the face, m²/s, outward.
std::vector<double> outflow_factors(const FlowState& state, const MeshBoundary& contour,
                                    std::span<const BoundaryFace> faces,
                                    const std::function<double(const BoundaryFace&, const FaceCondition&)>& let_out);

/// The condition with the velocity that carries a prescribed discharge multiplied by `factor`.
inline FaceCondition scaled(FaceCondition condition, double factor) {
  if (condition.velocity_imposed() && !condition.depth_imposed()) condition.ubor *= factor, condition.vbor *= factor;
  return condition;
}

/// The state outside a liquid boundary face: the prescribed values, and the inner ones where they are free. An outflow
/// at a prescribed depth keeps the outgoing invariant un + 2√(g h). A prescribed velocity comes in with the depth of
/// the cell, or with the condition's entry depth where the cell holds less.
SideState boundary_state(const FaceCondition& condition, const SideState& inside, const PlaneVector& normal,
                         double gravity);

/// Where the velocity is prescribed and the depth is free, `outside` carries the discharge that the prescribed velocity
/// gives with the depth of the cell, and the sharing of a prescribed discharge among the points of an inlet counts on
/// each face passing exactly that. A scheme's flux between the two sides passes about the mean of that discharge and
/// the cell's own; so the outside depth becomes the one at which `mass_through(outside)`, the volume flux of the scheme
/// through the face (m²/s, outward), meets that discharge, the outside discharges keeping their direction.
///
/// An outgoing discharge meets at most `most`, the `dry_bed_outflow` of the cell: the outgoing wave carries no more,
/// whatever lies beyond the face. The centred fluxes and Roe's grow without bound as the outside depth falls with its
/// discharge held, so that a root exists for any discharge, at an outside speed far beyond the cell's waves; the cell
/// would then be emptied below zero within the step.
template <class MassThrough>
SideState meeting_discharge(const SideState& outside, double most, MassThrough mass_through) {
  constexpr int most_iterations = 30;
  const double asked = outside.h * outside.un;
  if (asked == 0.0 || !std::isfinite(asked)) return outside;
  const double target = std::min(asked, std::max(most, 0.0)), tangential = outside.h * outside.ut * (target / asked);
  const auto at_depth = [&](double h) {
    return SideState{.h = h, .un = target / h, .ut = tangential / h, .z = outside.z};
  };
  const SideState first = target == asked ? outside : at_depth(outside.h);
  if (target == 0.0) return first;
  const double close_enough = 1e-12 * std::abs(target);
  double h0 = first.h, miss0 = mass_through(first) - target;
  double h1 = 1.01 * h0, miss1 = mass_through(at_depth(h1)) - target;
  double best = std::abs(miss1) < std::abs(miss0) ? h1 : h0, best_miss = std::min(std::abs(miss0), std::abs(miss1));
  for (int iteration = 0; iteration < most_iterations && best_miss > close_enough && miss1 != miss0; ++iteration) {
    // A secant step, kept within a factor of two of the last depth.
    const double h2 = std::clamp(h1 - miss1 * (h1 - h0) / (miss1 - miss0), 0.5 * h1, 2.0 * h1);
    if (!std::isfinite(h2)) break;
    h0 = h1, miss0 = miss1;
    h1 = h2, miss1 = mass_through(at_depth(h1)) - target;
    if (std::abs(miss1) < best_miss) best = h1, best_miss = std::abs(miss1);
  }
  return best == first.h ? first : at_depth(best);
}

}  // namespace quirval::hydro
