// The spectrum as an observer at rest sees it.
#pragma once

#include "waves/spectrum.h"
#include "waves/wave_medium.h"

namespace quirval::waves {

/// Moves each bin of `relative` by its Doppler shift k·U / 2π, and shares its variance between the two frequencies on
/// either side. What falls beyond the grid is lost. `absolute` must have the same shape.
void transf(const Spectrum& relative, const SpectralGrid& grid, const WaveMedium& medium, Spectrum& absolute);

}  // namespace quirval::waves
