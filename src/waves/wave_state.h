// What the wave module carries from one step to the next.
#pragma once

#include "waves/spectrum.h"
#include "waves/wave_medium.h"

namespace quirval::waves {

/// All fields start at zero.
struct WaveState {
  WaveState(int npoin, const GridSettings& grid_settings, int private_array_count = 0)
      : grid(grid_settings),
        spectrum(npoin, grid),
        medium(npoin, grid),
        wind(npoin),
        zf(nodal_field("SZF", npoin)),
        sbeta(nodal_field("SBETA", npoin)),
        sprive(nodal_field("SPRIVE", npoin, std::max(private_array_count, 1))) {}

  double wave_time = 0.0;  ///< s
  SpectralGrid grid;
  Spectrum spectrum;  ///< in the frequencies that an observer drifting with the current sees
  WaveMedium medium;
  WindState wind;
  Vector zf;      ///< bottom, m; only written to the results
  Vector sbeta;   ///< the last rate of breaking, 1/s
  Vector sprive;  ///< a study's private arrays, one in each column
};

}  // namespace quirval::waves
