// The full deep-water transfer between four waves, by Gaussian quadrature.
#pragma once

#include <span>

#include "waves/sources/quadruplets/quadrature_nodes.h"
#include "waves/sources/sea_block.h"

namespace quirval::waves {

/// Adds the transfer. A bin is the centre of no quadruplet unless it exceeds `spectrum_cut` times its node's largest.
void gqm_source(std::span<const GqmConfiguration> configurations, double spectrum_cut, const SeaBlock& sea,
                SourceTerms& terms);

}  // namespace quirval::waves
