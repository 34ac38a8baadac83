// The check that a field holds numbers: what a computation that has blown up leaves is infinite or not a number.
#pragma once

#include <span>
#include <string_view>

namespace quirval {

/// Stops the run, naming the field, the time step and the point (from 1), if `values` holds a value that is not
/// finite. With `points`, the values are `points` long rows, and the point is the place in its row. One pass without
/// a branch: cheap enough to follow every field that a step advances, at every step.
void refuse_non_finite(std::span<const double> values, std::string_view name, int step, int points = 0);

}  // namespace quirval
