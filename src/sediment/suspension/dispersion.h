// The horizontal mixing of suspended sediment.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Fills the columns xx, yy and xy of `disp`, m²/s. `flow_viscosity` is null without a flow module. Water at rest takes
/// the y axis as its longitudinal direction.
void suspension_dispersion(Vector& disp, const SedimentState& state, const SedimentSettings& settings,
                           const Vector* flow_viscosity);

}  // namespace quirval::sediment
