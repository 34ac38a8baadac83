// Linear wave theory: wave numbers and group velocities.
#pragma once

#include "waves/spectrum.h"
#include "waves/wave_medium.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// ω²/g, rad/m, for a frequency in Hz.
double deep_wavenumber(double frequency);

/// The root k of ω² = g k tanh(k d), rad/m, to 1e-4, for a frequency in Hz and a positive depth in m.
double dispersion_wavenumber(double frequency, double depth);

/// The group velocity over the phase speed: 1/2 + kd / sinh 2kd.
double group_velocity_ratio(double kd);

/// Computes `k`, `cg` and `propfac` from the depth and the latitude.
void iniphy(const WaveSettings& settings, const SpectralGrid& grid, WaveMedium& medium);

/// Empties the spectrum wherever the depth is below `min_depth`.
void ecrete(const Vector& depth, double min_depth, Spectrum& spectrum);

}  // namespace quirval::waves
