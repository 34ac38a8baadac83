// The slick of one oil particle: how it spreads, and what a shore does with it.
#pragma once

#include "hydro/oil/oil_properties.h"
#include "library/advection/particles/oil_particle.h"

namespace quirval::hydro {

/// Δ = (ρw − ρ) / ρw, with ρw = 1000 kg/m³.
inline double buoyancy(const OilProperties& oil) { return (1000.0 - oil.oil_density) / 1000.0; }

/// m³. An oil without components has no `mass`, and keeps the volume of its release.
inline double slick_volume(const OilParticle& particle, const OilProperties& oil) {
  return (particle.mass > 0.0 ? particle.mass : particle.mass0) / oil.oil_density;
}

/// The areas, m², of a spill that is shared among `noil_max` particles.
struct SpreadingLaw {
  const OilProperties& oil;
  double gravity = 9.81;  ///< m/s²
  int shares = 1;         ///< the number of particles among which the spill is shared

  /// Stops for an unknown option.
  double initial_area() const;
  /// After `dt` seconds more afloat.
  double area_after(const OilParticle& particle, double dt) const;
};

/// The size of the shore's grains, m, from the friction coefficient and the depth, m.
double roughness_diameter(double cf, double depth);

/// The chance that oil leaves a shore of that grain size after `time` seconds on it.
double refloating_probability(double diameter, double time);

/// The oil, m³, that `area` m² of such a shore can hold, on its surface and in its pores. `viscosity` is in m²/s.
double holding_capacity(double diameter, double viscosity, double area);

}  // namespace quirval::hydro
