// What a transport formula reads, and what it gives.
#pragma once

#include <algorithm>

#include "sediment/setup/grain_laws.h"

namespace quirval::sediment {

class BijkerTable;

/// The state of one point, with the names and units of `SedimentState`.
struct BedPoint {
  int number = 0;  ///< for messages
  double u = 0.0, v = 0.0, speed = 0.0, depth = 0.0;
  double cf = 0.0, mu = 1.0, tob = 0.0, ksp = 0.0, ksr = 0.0;
  double uw = 0.0, tw = 0.0, thetaw = 90.0, fw = 0.3, tobw = 0.0;
  double acladm = 0.0, unladm = 0.0;
  double hiding = 1.0, coefpn = 1.0;  ///< of the class
};

/// One class in the water of the run, with all that does not change from point to point.
struct GrainConstants : GrainClass {
  GrainConstants(const GrainClass& grain, const SedimentSettings& run, const BijkerTable* table = nullptr);

  /// The Shields parameter of the skin friction.
  double skin_shields(const BedPoint& at) const { return std::max(at.mu * at.tob * shields_per_stress, 1e-6); }

  const SedimentSettings& settings;
  const BijkerTable* bijker_table;  ///< only Bijker's formula needs it
  double reduced_gravity;           ///< Δ g, m/s²
  double dstar;                     ///< dimensionless diameter
  double shields_per_stress;        ///< 1 / (ρ Δ g d), m²/N
  double transport_scale;           ///< √(Δ g d³), m²/s
  double rubey_factor;              ///< Rubey's settling velocity over √(Δ g d)
  double van_rijn_factor;           ///< 0.053 D*^−0.3
  double soulsby_divisor;           ///< (Δ g d)^1.2
  double soulsby_suspension;        ///< 0.012 d D*^−0.6, m
  CriticalVelocity critical_velocity;
};

/// m²/s of grains, on a bed made of the class alone.
struct Load {
  double bed = 0.0;  ///< or the total load, for the formulas that do not tell the two apart
  double suspended = 0.0;
};

}  // namespace quirval::sediment
