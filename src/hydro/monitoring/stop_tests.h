// The tests that may end a run before its last step. A value that is not a number fails all of them.
#pragma once

#include <array>
#include <optional>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Whether no depth, velocity or tracer changed by more than its tolerance during the step.
bool steady_state_test(const FlowState& state, const std::array<double, 3>& tolerances);

/// Reports every value outside its bounds, and returns whether there is one.
bool limit_values_check(const FlowState& state, const std::array<double, 8>& limits, const FeMesh& mesh);

/// The lowest depth of a run without a treatment of tidal flats, and where it is, when it lies below
/// `dry_depth_limit`: the water has left a point that such a run cannot let dry, and its answer is worthless.
struct NegativeDepth {
  int point = -1;  ///< from 0
  double depth = 0.0;
};
std::optional<NegativeDepth> negative_depth_check(const Vector& h);

/// Depths below this are no round-off (m). Without a treatment of tidal flats the lowest depth of a reach that stays
/// wet stays positive, and where the tide uncovers land it may fall by millimetres below zero in one step.
inline constexpr double dry_depth_limit = -1e-6;

/// Stops the run with an error if it has blown up: if a field that it advances (the flow, the tracers, k and ε, the
/// bottom that the sediment moves, the forces and sea state of the waves) holds a value that is not finite. The fields
/// of the processes that a run leaves out are empty.
/// With `flow_checked`, the depth and velocities are left out: the step that gave them has checked each as it wrote it.
void check_finite(const FlowState& state, bool flow_checked = false);

}  // namespace quirval::hydro
