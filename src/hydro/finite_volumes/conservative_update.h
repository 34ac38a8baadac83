// From the flux balance to the new depths and discharges, with the sources and the bottom friction.
#pragma once

#include "hydro/finite_volumes/body_forces.h"
#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// The point whose depth an update took furthest below zero beyond its rounding, before it makes it 0.
struct Undershoot {
  int node = -1;       ///< none if -1
  double depth = 0.0;  ///< m
};

struct UpdateTerms {
  const ConservedState& start;
  const FluxBalance& balance;
  const FluxBalance* fluold = nullptr;  ///< the balance of the previous step; null at the first
  /// `balance` itself, if nothing reads it after the update: the update then leaves it zero for the next step.
  FluxBalance* spent = nullptr;
  const BodyForces* forces = nullptr;  ///< null if nothing acts on the water but its faces
  Undershoot* undershoot = nullptr;    ///< told of depths below zero, if not null
};

/// Advances by the time step of the clock. The discharge then runs along the walls, negative depths become 0, and the
/// friction is linear in the new discharge. The flow takes the new depths and their velocities, and the state keeps
/// the cube roots of the new depths. `next` may be the start.
void majzz(ConservedState& next, const UpdateTerms& terms, FlowState& state, const FlowSettings& settings,
           const CellInterfaces& interfaces);

/// The same for Roe's scheme, which neither projects nor clips, and whose friction is fully implicit.
void roe_update(ConservedState& next, const UpdateTerms& terms, FlowState& state, const FlowSettings& settings,
                const CellInterfaces& interfaces);

}  // namespace quirval::hydro
