// The discrete interaction approximations: a few quadruplets stand for all.
#pragma once

#include <vector>

#include "waves/sources/quadruplets/partner.h"

namespace quirval::waves {

/// Adds the transfer of Hasselmann et al. (1985): each wave, taken twice, interacts with one pair of partners.
void dia_source(const PartnerPair& pair, const SeaBlock& sea, SourceTerms& terms);

/// Two pairs of waves around the same centre frequency, at (1 ± λ) f and (1 ± μ) f.
struct MdiaConfiguration {
  PartnerPair lambda;
  PartnerPair mu;
  double coefficient = 0.0;
};

/// The four configurations of Tolman (2004).
std::vector<MdiaConfiguration> prenl2(const SpectralGrid& grid);

/// Adds the transfer of one of them.
void mdia_source(const MdiaConfiguration& configuration, const SeaBlock& sea, SourceTerms& terms);

}  // namespace quirval::waves
