#include "hydro/finite_volumes/boundary_states.h"

namespace quirval::hydro {

SideState boundary_state(const FaceCondition& condition, const SideState& inside, const PlaneVector& normal,
                         double gravity) {
  constexpr double slowest_inflow = -1e-4;  // m/s
  const bool velocity_free = condition.velocity == ConditionKind::free;
  if (velocity_free && !condition.depth_imposed()) return inside;

  const double depth = condition.depth_imposed() ? condition.hbor : inside.h;
  SideState outside = CellState{.h = depth, .u = condition.ubor, .v = condition.vbor, .z = inside.z}.facing(normal);
  if (velocity_free && inside.h > dry_depth && inside.un >= slowest_inflow) {
    outside.un = inside.un + 2.0 * std::sqrt(gravity) * (inside.root_h - outside.root_h);
    outside.ut = 0.0;
  }
  return outside;
}

std::optional<WallEnd> wall_end(const FlowState& state, const CellInterfaces& interfaces, int k) {
  if (!face_condition(state, k).wall()) return {};
  const MeshBoundary& contour = interfaces.mesh.boundary;
  const auto opens = [&](int j) {
    if (j == k) return false;
    const FaceCondition neighbour = face_condition(state, j);
    return !neighbour.wall() && !neighbour.velocity_imposed();
  };
  const int next = contour.next(k), previous = contour.previous(k);
  const bool after = opens(next), before = opens(previous);
  if (after == before) return {};
  WallEnd end{.neighbour = after ? next : previous,
              .liquid = interfaces.half_face(k, after),
              .wall = interfaces.half_face(k, !after)};
  if (end.liquid.length <= 0.0 || end.wall.length <= 0.0) return {};
  return end;
}

}  // namespace quirval::hydro
