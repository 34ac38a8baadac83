// The tests that may end a run before its last step. A value that is not a number fails all of them.
#pragma once

#include <array>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Whether no depth, velocity or tracer changed by more than its tolerance during the step.
bool steady_state_test(const FlowState& state, const std::array<double, 3>& tolerances);

/// Reports every value outside its bounds, and returns whether there is one.
bool limit_values_check(const FlowState& state, const std::array<double, 8>& limits, const FeMesh& mesh);

/// Stops the run with an error if it has blown up: if a field that it advances (the flow, the tracers, k and ε, the
/// bottom that the sediment moves, the forces and sea state of the waves) holds a value that is not finite. The fields
/// of the processes that a run leaves out are empty.
void check_finite(const FlowState& state);

}  // namespace quirval::hydro
