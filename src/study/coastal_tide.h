// The tide of the coastal study: eight constituents at 145 boundary points, read from the formatted data file.
#pragma once

#include <optional>

#include "hydro/setup/flow_hooks.h"

namespace quirval {

/// Nothing if that file is not named, or holds the friction zones or the estimation's list of tests instead.
/// The head of the file is echoed to the formatted results file, if there is one.
std::optional<hydro::StudyTide> read_coastal_tide(hydro::FlowFiles& files, const hydro::FlowSettings& settings);

}  // namespace quirval
