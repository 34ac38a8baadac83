// The friction velocity of the wind and the roughness of the sea.
#pragma once

#include "waves/wave_medium.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// u* = U √Cd, m/s, with the drag coefficient of Wu (1982), for a wind speed in m/s.
double ustar2(double speed);

struct SurfaceLayer {
  double ustar = 0.0;  ///< m/s
  double z0 = 0.0;     ///< m
};

/// The logarithmic profile u* = κ U / ln(z / z0) over the roughness z0 = α u*² / (g √(1 − τw / u*²)) of Janssen
/// (1991), where τw, m²/s², is the stress that the waves carry.
SurfaceLayer ustar1(double speed, double tau_wave, const WindInputSettings& settings);

/// Derives the direction, the friction velocity and the roughness from the wind, at `count` nodes from `first` on.
void update_wind_state(const WindInputSettings& settings, int first, int count, WindState& wind);

/// Completes the state from the initial wind, with no stress on the waves. Stops if there is a wind that no term uses.
void initialise_wind_state(const WaveSettings& settings, WindState& wind);

}  // namespace quirval::waves
