// What one oil particle loses to the air and to the water in a time step.
#pragma once

#include <array>
#include <span>

#include "hydro/oil/oil_properties.h"
#include "library/advection/particles/oil_particle.h"

namespace quirval::hydro {

/// m: shallower water takes no oil, and loses none.
inline constexpr double oil_dry_depth = 1e-4;

/// Evaporates every component for `dt` seconds at `temperature`, K. `air_speed` is relative to the slick, m/s.
void oil_evaporation(OilParticle& particle, double air_speed, double temperature, double dt);

using VertexValues = std::array<double, 3>;

/// The water at the three vertices of a particle's triangle, as one soluble component meets it.
struct ReceivingWater {
  VertexValues volume{};         ///< m³; 0 where it is dry
  VertexValues concentration{};  ///< mass per m³
  VertexValues gain{};           ///< the result: the rise of the concentration
};

/// Dissolves the soluble components for `dt` seconds, each into its own member of `waters`.
void oil_dissolution(OilParticle& particle, const OilProperties& oil, std::span<ReceivingWater> waters, double dt);

}  // namespace quirval::hydro
