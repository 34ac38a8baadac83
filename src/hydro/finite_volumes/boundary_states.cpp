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

namespace {

/// The half of the face of boundary point `k` that lies along its segment to the next point, or to the previous one.
BoundaryFace half_face(const MeshBoundary& contour, int k, bool towards_next) {
  const int column = towards_next ? SegmentNormal::starting : SegmentNormal::ending;
  return {.node = contour.nbor[k],
          .normal = {contour.xsgbor(k, column), contour.ysgbor(k, column)},
          .length = 0.5 * contour.lgseg[towards_next ? k : contour.previous(k)]};
}

}  // namespace

std::optional<WallEnd> wall_end(const FlowState& state, const MeshBoundary& contour, int k) {
  if (!face_condition(state, k).wall()) return {};
  // A weir passes to its other side what leaves through its points, and nothing else.
  const auto on_weir = [&](int j) {
    return std::ranges::any_of(state.boundary.weir_pairs,
                               [j](const auto& pair) { return pair[0] == j || pair[1] == j; });
  };
  const auto opens = [&](int j) { return j != k && !face_condition(state, j).wall() && !on_weir(j); };
  const int next = contour.next(k), previous = contour.previous(k);
  const bool after = opens(next), before = opens(previous);
  if (after == before) return {};
  WallEnd end{.neighbour = after ? next : previous,
              .liquid = half_face(contour, k, after),
              .wall = half_face(contour, k, !after)};
  if (end.liquid.length <= 0.0 || end.wall.length <= 0.0) return {};
  // The segment to the neighbour lies along the liquid boundary only if the contour turns at this point, not at the
  // neighbour: where the neighbour is the corner, or where the wall goes on in line, it is wall.
  const PlaneVector beyond = half_face(contour, end.neighbour, after).normal;
  return end.liquid.normal.dot(beyond) > end.liquid.normal.dot(end.wall.normal) + 1e-6 ? std::optional(end)
                                                                                       : std::nullopt;
}

}  // namespace quirval::hydro
