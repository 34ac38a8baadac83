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

}  // namespace quirval::hydro
