// The checks of the flow settings against each other and against the files that are named.
#pragma once

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_settings.h"
#include "steering/keywords.h"

namespace quirval::hydro {

/// Each check corrects the settings or stops the run; a correction is seen by the checks that follow it.
void check_flow_settings(FlowSettings& settings, const Keywords& keywords, const FlowFiles& files);

}  // namespace quirval::hydro
