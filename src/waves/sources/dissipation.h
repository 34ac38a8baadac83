// Dissipation by whitecaps and by friction on the bottom.
#pragma once

#include "waves/sources/sea_block.h"
#include "waves/sources/source_settings.h"

namespace quirval::waves {

/// Adds the whitecapping of Komen et al. (1984), which the mean steepness of the sea drives.
void whitecap_mean_steepness(const WhitecappingSettings& settings, const SeaBlock& sea, SourceTerms& terms);

/// Adds the whitecapping of van der Westhuysen et al. (2007), which the saturation of each frequency drives. Below the
/// threshold it gives way to a mean-steepness rate.
void whitecap_saturation(const WhitecappingSettings& settings, double cimpli, const SeaBlock& sea, SourceTerms& terms);

/// Adds the friction of Hasselmann et al. (1973): −2 Cf k / (g sinh 2kd) · F, with Cf in m²/s³.
void bottom_friction(double coefficient, const SeaBlock& sea, SourceTerms& terms);

}  // namespace quirval::waves
