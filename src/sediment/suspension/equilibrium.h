// The concentration of sand near the bed at which erosion and deposition balance.
#pragma once

#include <algorithm>

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// The share of the shear stress that moves grains, N/m². It is never 0.
inline double skin_stress(const ShearFields& shear, int point, const PhysicalConstants& physics) {
  return std::max(shear.tob[point] * shear.mu[point], physics.sed_zero);
}

/// The height above the bed at which the formula `icq` holds, m.
void reference_elevation(Vector& zref, const ShearFields& shear, ReferenceConcentration icq);

/// The volume fraction of one class at `zref`, in proportion to its share of the top layer. The formula of Soulsby and
/// van Rijn also leaves its unweighted values in the first private array, if there is one.
void equilibrium_concentration(Vector& cstaeq, SedimentState& state, const SedimentSettings& settings,
                               const Vector& zref, int grain);

/// Gives `cs` of one class of sand the depth mean of its equilibrium profile.
void start_at_equilibrium(SedimentState& state, const SedimentSettings& settings, int grain);

}  // namespace quirval::sediment
