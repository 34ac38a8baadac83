// What the boundaries impose on the bed, given the way the water crosses them.
#pragma once

#include <vector>

#include "library/solvers/condition_kind.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// One value for each boundary point: `neumann` on a wall; on an open boundary `dirichlet` where the water comes in,
/// for the evolution is then prescribed unless the solid discharge is, and `free` where it leaves. Stops at a type of
/// the evolution that is neither a wall, free nor prescribed.
void bedload_diffin(std::vector<ConditionKind>& limtec, const SedimentState& state, const FeMesh& mesh);

}  // namespace quirval::sediment
