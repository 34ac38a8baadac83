// What lies beyond a boundary face.
#pragma once

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// The conditions of one boundary point.
struct FaceCondition {
  ConditionKind depth = ConditionKind::neumann;
  ConditionKind velocity = ConditionKind::neumann;
  double hbor = 0.0, ubor = 0.0, vbor = 0.0;

  /// Only the depth tells: the velocity is free along a wall too.
  bool wall() const { return depth == ConditionKind::neumann; }
  bool depth_imposed() const { return depth == ConditionKind::dirichlet; }
  bool velocity_imposed() const { return velocity == ConditionKind::dirichlet; }
};

inline FaceCondition face_condition(const FlowState& state, int k) {
  const BoundaryValues& values = state.boundary;
  return {state.conditions.limpro.h[k], state.conditions.limpro.u[k], values.hbor[k], values.ubor[k], values.vbor[k]};
}

/// The state outside a liquid boundary face: the prescribed values, and the inner ones where they are free. An outflow
/// at a prescribed depth keeps the outgoing invariant un + 2√(g h).
SideState boundary_state(const FaceCondition& condition, const SideState& inside, const PlaneVector& normal,
                         double gravity);

}  // namespace quirval::hydro
