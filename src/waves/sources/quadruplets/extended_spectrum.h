// The spectrum beyond its grid: nothing below the first frequency, and a power-law tail above the last.
#pragma once

#include <cmath>

#include "waves/spectral_grid.h"

namespace quirval::waves {

/// How to read the spectrum at a frequency index that may lie off the grid.
struct FrequencyPosition {
  int jf = 0;           ///< the frequency to read
  double factor = 0.0;  ///< to multiply it by
  bool inside = false;  ///< only a position on the grid receives energy
};

inline FrequencyPosition freq_index_weight(const SpectralGrid& grid, int index) {
  if (index < 0) return {};
  const int last = grid.nf - 1;
  if (index <= last) return {.jf = index, .factor = 1.0, .inside = true};
  return {.jf = last, .factor = std::pow(grid.frequency_ratio, (last - index) * grid.tail_exponent)};
}

}  // namespace quirval::waves
