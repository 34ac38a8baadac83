// The tests that may end a run before its last step. A value that is not a number fails all of them.
#pragma once

#include <array>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Whether no depth, velocity or tracer changed by more than its tolerance during the step.
bool steady_state_test(const FlowState& state, const std::array<double, 3>& tolerances);

/// Reports every value outside its bounds, and returns whether there is one.
bool limit_values_check(const FlowState& state, const std::array<double, 8>& limits, const FeMesh& mesh);

/// Stops the run with an error if it has blown up.
void check_finite(const FlowState& state);

}  // namespace quirval::hydro
