// The layers with which a bed starts.
#pragma once

#include "sediment/setup/sediment_hooks.h"

namespace quirval::sediment {

/// Builds the layers between `zr` and `zf` from the hooks or, in a continued computation, checks and completes those
/// that were read. Needs the point areas.
void init_sediment(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                   const SedimentHooks& hooks = {});

/// Makes `elay` the whole erodible thickness, as in every bed that is not graded.
void set_erodible_thickness(SedimentState& state);

/// kg in all layers of a mud or mixed bed, over the whole domain.
double bed_mass(const PerLayer& masses, const Vector& volu2d);

/// `acladm` and `unladm` of a graded bed. An empty active layer takes the first class, an empty stratum `acladm`.
void mean_diameters(BedLayers& layers, const SedimentSettings& settings);

}  // namespace quirval::sediment
