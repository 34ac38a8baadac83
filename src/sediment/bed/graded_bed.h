// A bed of several classes as an active layer, which alone meets the flow, over strata.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Mixes the evolution of each class, m, into the active layer, brings that layer back to its thickness by exchange
/// with the strata, and renews the class volumes. `zf` has moved already. Stops if the erosion goes through an active
/// layer that lies on a stratum, or if fractions leave their range.
void layer(const PerClass& zfcl, SedimentState& state, const BedSettings& bed);

}  // namespace quirval::sediment
