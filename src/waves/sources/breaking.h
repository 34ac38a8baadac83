// Depth-induced breaking: one rate for the whole spectrum of a node.
#pragma once

#include "waves/sources/source_settings.h"

namespace quirval::waves {

/// What breaking knows of a node.
struct SurfState {
  double variance = 0.0;   ///< m0, m²
  double frequency = 0.0;  ///< the characteristic frequency, Hz
  double depth = 0.0;      ///< m, positive
};

/// The rate of the chosen formula, 1/s, negative; 0 if there is none.
double breaking_rate(const BreakingSettings& settings, const SurfState& surf);

/// The frequency that the chosen formula asks for.
CharacteristicFrequency breaking_frequency_choice(const BreakingSettings& settings);

/// The fraction Q of the waves that break, for b = Hrms / Hmax: the root of 1 − Q + b² ln Q, or a fit to it.
double breaking_qb(double b, QbMethod method);

/// Wave energies u, relative to their mean, have the Weibull density n w uⁿ⁻¹ exp(−w uⁿ), and a wave breaks with the
/// probability 1 − exp(−(u x)ᵐ).
struct EnergyDistribution {
  double x = 0.0;  ///< (Hrms / Hmax)²
  int m = 1;
  double w = 1.0;
  double n = 1.0;
};

/// The fraction of the energy that lies in breaking waves.
double breaking_integral(const EnergyDistribution& energies);

}  // namespace quirval::waves
