// The energy that the wind gives to the waves, and the momentum that goes with it.
#pragma once

#include <span>

#include "waves/sources/sea_block.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// Adds the exponential growth of the formula that `svent` chooses, if any.
void wind_input(const WaveSettings& settings, const SeaBlock& sea, SourceTerms& terms);

/// The stress that the waves carry, m²/s², with that of the unresolved tail. `input` is Janssen's wind input alone.
void wave_stress(const WaveSettings& settings, const SeaBlock& sea, const Spectrum& input, std::span<double> tau_wave);

/// Adds the growth of Cavaleri and Malanotte-Rizzoli (1981), which starts waves from a calm:
/// 1.5e-3 (u* cos)⁴ exp(−(f_PM / f)⁴) / g².
void linear_growth(const SeaBlock& sea, double cimpli, SourceTerms& terms);

/// The peak frequency of a fully developed sea, g / (2π · 28 u*), Hz.
double pierson_moskowitz_frequency(double ustar);

}  // namespace quirval::waves
