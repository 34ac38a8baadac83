// The tests that may end a run before its last step. A value that is not a number fails all of them.
#pragma once

#include <array>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Whether no depth, velocity or tracer changed by more than its tolerance during the step.
bool steady_state_test(const FlowState& state, const std::array<double, 3>& tolerances);

/// Reports every value outside its bounds, and returns whether there is one.
bool limit_values_check(const FlowState& state, const std::array<double, 8>& limits, const FeMesh& mesh);

/// Which fields beside the depth, the velocity and the tracers a run advances.
struct AdvancedFields {
  bool k_epsilon = false;
  bool bottom = false;  ///< moved by the sediment or by breaches
  bool waves = false;   ///< forces and sea state from the waves
};

/// Stops the run with an error if it has blown up: if one of the fields that it advances holds a value that is not
/// finite.
void check_finite(const FlowState& state, const AdvancedFields& advanced = {});

}  // namespace quirval::hydro
