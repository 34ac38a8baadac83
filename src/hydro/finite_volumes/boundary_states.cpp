#include "hydro/finite_volumes/boundary_states.h"

#include <utility>

#include "frame/parallel.h"
#include "library/friction_law.h"

namespace quirval::hydro {

SideState boundary_state(const FaceCondition& condition, const SideState& inside, const PlaneVector& normal,
                         double gravity) {
  constexpr double slowest_inflow = -1e-4;  // m/s
  const bool velocity_free = condition.velocity == ConditionKind::free;
  if (velocity_free && !condition.depth_imposed()) return inside;

  const double depth = condition.depth_imposed() ? condition.hbor : std::max(inside.h, condition.entry_depth);
  SideState outside = CellState{.h = depth, .u = condition.ubor, .v = condition.vbor, .z = inside.z}.facing(normal);
  if (velocity_free && inside.h > dry_depth && inside.un >= slowest_inflow) {
    outside.un = inside.un + 2.0 * std::sqrt(gravity) * (inside.root_h - outside.root_h);
    outside.ut = 0.0;
  }
  return outside;
}

std::optional<SideState> entering_state(const FaceCondition& condition, const SideState& inside,
                                        const PlaneVector& normal, double gravity) {
  if (!condition.velocity_imposed() || condition.depth_imposed()) return {};
  const double carrying = std::max(inside.h, condition.entry_depth);
  const SideState imposed = CellState{.h = carrying, .u = condition.ubor, .v = condition.vbor}.facing(normal);
  const double discharge = carrying * imposed.un;  // m²/s, outward
  if (!(discharge < 0.0)) return {};
  const double depth = std::max(condition.entry_depth, critical_depth(discharge, gravity));
  if (inside.h >= depth) return {};
  return SideState{.h = depth, .un = discharge / depth, .ut = carrying * imposed.ut / depth, .z = inside.z};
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

std::optional<BoundaryEnd> boundary_end(const FlowState& state, const MeshBoundary& contour, int k) {
  // A weir passes to its other side what leaves through its points, and nothing else.
  const auto on_weir = [&](int j) {
    return std::ranges::any_of(state.boundary.weir_pairs,
                               [j](const auto& pair) { return pair[0] == j || pair[1] == j; });
  };
  const auto wall = [&](int j) { return face_condition(state, j).wall(); };
  const int next = contour.next(k), previous = contour.previous(k);
  if (next == k || on_weir(k)) return {};
  const bool point_is_wall = wall(k);
  // The side of `k` that is open: towards the next point, or towards the previous one.
  bool after = false;
  if (point_is_wall) {
    const bool opens_after = !wall(next) && !on_weir(next), opens_before = !wall(previous) && !on_weir(previous);
    if (opens_after == opens_before) return {};
    after = opens_after;
  } else {
    if (wall(next) == wall(previous)) return {};
    after = wall(previous);
  }
  const BoundaryEnd end{.conditions_of = point_is_wall ? (after ? next : previous) : k,
                        .liquid = half_face(contour, k, after),
                        .wall = half_face(contour, k, !after)};
  if (end.liquid.length <= 0.0 || end.wall.length <= 0.0) return {};
  // The contour must turn at `k` more than at its neighbour across the segment whose kind is in doubt: that segment
  // goes on in line with what lies beyond the neighbour. Where the wall goes on in line with the boundary, nothing
  // tells the kind of that segment, and nothing is split. A bend of any size is a corner: even where a wall turns by a
  // few degrees from an inlet, a corner coded as a wall whose whole cell were shut would stand below the inlet's
  // surface.
  const int across = point_is_wall ? end.conditions_of : (after ? previous : next);
  const BoundaryFace& doubtful = point_is_wall ? end.liquid : end.wall;
  const BoundaryFace& sure = point_is_wall ? end.wall : end.liquid;
  const PlaneVector beyond = half_face(contour, across, point_is_wall ? after : !after).normal;
  const double turn_here = doubtful.normal.dot(sure.normal), turn_there = doubtful.normal.dot(beyond);
  return turn_there > turn_here + 1e-6 ? std::optional(end) : std::nullopt;
}

FaceCondition end_condition(const FlowState& state, const MeshBoundary& contour, const BoundaryEnd& end, int k) {
  FaceCondition condition = face_condition(state, end.conditions_of);
  // A dry neighbour tells no level, only that it lies no higher than its bed: the corner is then held dry.
  if (end.conditions_of != k && condition.depth_imposed() && condition.hbor > 0.0) {
    const auto& zf = state.flow.zf;
    condition.hbor = std::max(0.0, condition.hbor + zf[contour.nbor[end.conditions_of]] - zf[contour.nbor[k]]);
  }
  return condition;
}

void for_each_open_face(const FlowState& state, const MeshBoundary& contour, std::span<const BoundaryFace> faces,
                        const std::function<void(int, const BoundaryFace&, const FaceCondition&, int)>& visit) {
  const std::vector<int>& numliq = state.boundary.numliq;
  for (int k = 0; k < std::ssize(faces); ++k) {
    if (const auto end = boundary_end(state, contour, k)) {
      visit(k, end->liquid, end_condition(state, contour, *end, k), numliq[end->conditions_of]);
    } else if (const FaceCondition condition = face_condition(state, k); !condition.wall()) {
      visit(k, faces[k], condition, numliq[k]);
    }
  }
}

std::vector<double> outflow_factors(const FlowState& state, const MeshBoundary& contour,
                                    std::span<const BoundaryFace> faces,
                                    const std::function<double(const BoundaryFace&, const FaceCondition&)>& let_out) {
  constexpr double close_enough = 1e-12;  // of the discharge
  constexpr double unseen = 1e-7;         // of the discharge: below the seven figures of the listing's balance
  constexpr int most_halvings = 60, most_doublings = 20;
  const std::vector<double>& asked = state.boundary.outgoing_discharge;
  std::vector<double> factors(asked.size(), 1.0);
  for (int liquid = 0; liquid < std::ssize(asked); ++liquid) {
    if (!(asked[liquid] > 0.0)) continue;
    const auto let_out_at = [&](double factor) {
      double sum = 0.0;
      for_each_open_face(state, contour, faces,
                         [&](int, const BoundaryFace& face, const FaceCondition& condition, int of) {
                           if (of == liquid) sum += face.length * let_out(face, scaled(condition, factor));
                         });
      return global_sum(sum);
    };
    const double wanted = (1.0 - close_enough) * asked[liquid];
    const double as_shared = let_out_at(1.0);
    if (as_shared >= wanted) continue;
    double low = 1.0, high = 2.0, at_high = let_out_at(high);
    std::vector<std::pair<double, double>> tried = {{1.0, as_shared}, {high, at_high}};
    for (int doubling = 0; doubling < most_doublings && at_high < wanted; ++doubling) {
      low = high, high *= 2.0, at_high = let_out_at(high);
      tried.emplace_back(high, at_high);
    }
    // Once the water beside the boundary runs short, no factor lets the whole discharge out: each face's flux is
    // bounded by what its cell's state can pass. The faces then let out the most that they can, at the least factor
    // that gives it to within what the listing shows, and the run stops only if that falls short by more than the
    // check allows.
    if (at_high < wanted) {
      const double most = std::ranges::max(tried, {}, &std::pair<double, double>::second).second;
      const auto least =
          std::ranges::find_if(tried, [&](const auto& pair) { return pair.second >= most - unseen * asked[liquid]; });
      factors[liquid] = least->first;
      continue;
    }
    for (int halving = 0; halving < most_halvings && high - low > close_enough * low; ++halving) {
      const double middle = 0.5 * (low + high);
      (let_out_at(middle) < wanted ? low : high) = middle;
    }
    factors[liquid] = high;
  }
  return factors;
}

}  // namespace quirval::hydro
