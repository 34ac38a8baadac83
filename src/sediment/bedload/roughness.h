// The roughness of the forms that currents and waves build on a bed of sand.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Height of the ripples of Wiberg and Harris (1994) under waves and a current, m; 0 where the waves move no grain.
double ripple_roughness_waves(double uw, double period, double speed, double diameter,
                              const PhysicalConstants& physics);

struct BedformRoughness {
  double ripples = 0.0;   ///< m
  double combined = 0.0;  ///< of ripples, mega-ripples and dunes, m
};

/// After van Rijn (2007).
BedformRoughness bedform_roughness_current(double speed, double depth, double diameter,
                                           const PhysicalConstants& physics);

/// Predicts `ks`, and `ksr` unless the bed is flat, from `ksp`. Stops at an unknown option.
void ks_dunaris(SedimentState& state, const SedimentSettings& settings);

}  // namespace quirval::sediment
