// From the boundary types of the file to the conditions of the propagation step.
#pragma once

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Fills `state.conditions` from the types of the file and the present flow. Wet points of a Thompson boundary are
/// fully prescribed; a free exit is an incident-wave point in subcritical flow, and the reverse in supercritical flow.
/// With `listing`, warns of an ill-posed inflow. An unknown type stops the run.
void propin(FlowState& state, const FlowSettings& settings, const FeMesh& mesh, bool listing);

}  // namespace quirval::hydro
