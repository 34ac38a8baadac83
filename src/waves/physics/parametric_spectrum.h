// Spectra F(f, θ) = E(f) D(θ) from a handful of parameters: JONSWAP or TMA, with one or two main directions.
#pragma once

#include <span>

#include "waves/spectrum.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// One value for each point of the spectrum to be built.
struct SpectrumSites {
  std::span<const double> wind_x, wind_y;  ///< m/s
  std::span<const double> depth;           ///< m
};

/// Whether the type takes its direction, at least, from the wind.
bool follows_wind(SpectrumType type);

/// Whether the JONSWAP shape on the given peak frequency has energy at one of the grid's frequencies at least.
bool shape_within_grid(const SpectrumParameters& parameters, const GridSettings& grid);

/// Fills `spectrum` at all its points, except the calm ones of a type that cannot do without wind.
void speini(const SpectrumParameters& parameters, const SpectralGrid& grid, const SpectrumSites& sites,
            Spectrum& spectrum);

}  // namespace quirval::waves
