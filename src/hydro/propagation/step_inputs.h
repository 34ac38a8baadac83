// The fields that each sub-iteration derives from the latest flow.
#pragma once

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// The propagation depth: the old depth, moved towards the new one when there are sub-iterations, and never negative.
/// A linearised propagation takes its constant instead.
void hpropa(FlowFields& flow, const FlowSettings& settings);

/// The advection field: (1 − θ) times the old velocity plus θ times the new one.
void chpcon(FlowFields& flow, double theta);

/// The density of water whose salinity is the tracer, kg/m³.
void density_from_tracer(Vector& ro, const Vector& salinity, double reference_density);

}  // namespace quirval::hydro
