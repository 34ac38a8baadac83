// Interactions of three waves, which feed the harmonics in shallow water.
#pragma once

#include <vector>

#include "waves/sources/sea_block.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// Adds the lumped triads of Eldeberky and Battjes (1995): each frequency feeds its double, in the same direction.
void triad_lumped(const TriadSettings& settings, const SeaBlock& sea, Spectrum& tot);

/// The directions from one angle round to another, which may pass through zero.
struct DirectionSector {
  double start = 0.0;            ///< rad
  double span = 0.0;             ///< rad, 0 to 2π
  double tolerance = 0.0;        ///< rad
  std::vector<int> planes = {};  ///< those that it contains, in increasing order

  bool contains(double angle) const;
};

/// The sector in which pairs of waves interact.
DirectionSector preqt2(const WaveSettings& settings, const SpectralGrid& grid);

/// Adds the triads of Becq (1998): every two components of the sector interact with the one at the difference of their
/// frequencies and wave vectors, through a resonance of the width `broadening`, rad/m.
void triad_pairs(double broadening, const DirectionSector& sector, const SeaBlock& sea, Spectrum& tot);

}  // namespace quirval::waves
