// The erosion of beds that hold mud. A step that uses up a layer goes on into the next for the time that is left.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// The erosion flux of a bed of mud alone, m/s of grains. It never takes more than the bed holds.
void suspension_erosion_coh(Vector& fluer, const SedimentState& state, const SedimentSettings& settings);

/// The erosion fluxes of the sand and of the mud of a mixed bed, m/s of grains. A layer erodes as sand, at the rate
/// ws `cstaeq`, up to 30 % of mud by mass, and as mud from 50 %. Warns of each point whose bed is used up.
void suspension_flux_mixte(Vector& sand_flux, Vector& mud_flux, const Vector& cstaeq, const SedimentState& state,
                           const SedimentSettings& settings);

}  // namespace quirval::sediment
