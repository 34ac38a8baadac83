// How hard the current and the waves pull at the bed.
#pragma once

#include "sediment/setup/flow_fields.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Amplitude of the velocity at the bed under a linear wave, m/s: π H / (T sinh kh), with kh from Hunt (1979). It is 0
/// without waves, without water, and beyond kh = 10.
double orbital_velocity(double height, double period, double depth, double gravity);

/// Fills `waves.uw` with the orbital velocities.
void calcuw(WaveFields& waves, const Vector& depth, double gravity);

/// The quadratic friction coefficient from the coefficient of a law. Stops at a coefficient that is not positive, and
/// at a law other than those of Chézy, Strickler, Manning and Nikuradse.
void coefro(Vector& cf, const Vector& depth, FrictionLaw law, const Vector& chestr, const PhysicalConstants& physics);

/// Swart's friction factor, for waves over the roughness that gives the current its coefficient `cf`.
double wave_friction_factor(double uw, double period, double depth, double cf);

/// Renews `state.shear` from the water, the waves and the mean diameter. In a coupled run the roughness predictor also
/// writes the flow's `chestr`.
void tob_dunaris(SedimentState& state, const SedimentSettings& settings, const FlowFields& flow);

}  // namespace quirval::sediment
