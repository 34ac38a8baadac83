// What passes between the bed and the water, one class at a time.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Fluxes are volumes of grains through a unit of bed area, m/s.
struct BedExchange {
  explicit BedExchange(const FeMesh& mesh);

  Vector zref;            ///< height of the reference concentration, m
  Vector cstaeq;          ///< equilibrium concentration of sand there
  Vector fluer;           ///< erosion flux
  Vector frmixt;          ///< that of the mud of a mixed bed, which is found together with that of its sand
  Vector fludpt;          ///< deposition flux for a depth-mean concentration of 1
  Vector near_bed_ratio;  ///< concentration at `zref` over the depth mean
  Vector sustained;       ///< concentration at `zref` that the erosion feeds, E / ws
};

/// Sets `fluer`, to no more than the bed can give in the sub-iteration. The sand of a mixed bed must come before its
/// mud.
void erosion_flux(BedExchange& exchange, SedimentState& state, const SedimentSettings& settings, int grain);

/// Sets `fludpt` and `near_bed_ratio`, after `erosion_flux`; where sand settles faster than the bed feeds its
/// profile, leaves the net exchange in `fludpt` alone, with no erosion. Nothing settles where there is no water.
void suspension_depot(BedExchange& exchange, const SedimentState& state, const SedimentSettings& settings, int grain);

/// The depth-mean concentration with which water enters in equilibrium with the bed at a point.
double inflow_equilibrium(const BedExchange& exchange, const SedimentSettings& settings, int point);

/// Sets the evolution of the class, and updates the masses of a mud or mixed bed. `settling` must be the concentration
/// at which the water has lost its deposit, or sediment is created.
void exchange_with_bed(SedimentState& state, const SedimentSettings& settings, const BedExchange& exchange,
                       const Vector& settling, int grain);

}  // namespace quirval::sediment
