// Transport by waves and a current together.
#pragma once

#include "sediment/bedload/formulas/formula_inputs.h"

namespace quirval::sediment {

/// Bijker (1968): the current carries what the combined stress τ stirs up, q = b d √(τc / ρ) exp(−0.27 ρ Δ g d / (μ
/// τ)).
Load bijker_formula(const BedPoint& at, const GrainConstants& grain);

/// Soulsby and van Rijn (1997): both loads go as U (√(U² + 0.018 Uw² / CD) − Ucr)^2.4.
Load soulsby_vanrijn_formula(const BedPoint& at, const GrainConstants& grain);

/// Bailard (1981): the bedload goes as the third moment of the velocity, the suspended load as the fourth.
Load bailard_formula(const BedPoint& at, const GrainConstants& grain);

/// Total load of Dibajnia and Watanabe (1992), from what each half of the wave lifts and leaves to the other.
Load dibajnia_watanabe_formula(const BedPoint& at, const GrainConstants& grain);

/// The angle of (x, y) from the x axis, from −π/2 up to 3π/2; −π/2 at rest.
double current_direction(double x, double y);

/// The f for which the combined stress of Soulsby (1993) is ρ f (U² + Uw² / 2). `phi` is the angle from the current to
/// the waves.
double wave_current_friction(const BedPoint& at, double phi, double water_density);

/// Means over a wave period, for a velocity u that is the current plus a sine.
struct VelocityMoments {
  double along = 0.0, across = 0.0;  ///< |u|² u, along the current and to its left, m³/s³
  double fourth = 0.0;               ///< |u|⁴ as if the waves ran with the current, m⁴/s⁴
};
VelocityMoments velocity_moments(double speed, double uw, double phi);

struct HalfCycle {
  double velocity = 0.0;  ///< amplitude of the sine that has the same energy, m/s
  double duration = 0.0;  ///< s
};
struct WaveCycle {
  HalfCycle crest, trough;
};
/// `current` is the component along the waves, m/s.
WaveCycle half_cycle_velocities(double current, double uw, double period);

}  // namespace quirval::sediment
