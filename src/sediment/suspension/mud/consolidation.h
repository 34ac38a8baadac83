// Consolidation: mud passes from each layer to the denser one below it, so the bed sinks and keeps its mass.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// One sub-iteration of the chosen model. Renews the masses and the layers, and sets `evolution.settlement`.
void tassement(SedimentState& state, const SedimentSettings& settings);

}  // namespace quirval::sediment
