/*
 * Gives the area of a slick and its dealings with the shore, as functions that keep no state.
 * Spreading starts from `initial_area`, and `area_after` advances the area by one step from its
 * present value, so no age has to be stored. On the shore side, friction and depth give a grain
 * size, which selects the row of constants for release and holding.
 */
#include "hydro/oil/slick.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

constexpr double water_viscosity = 1e-6;  // m²/s

constexpr double fourth_power(double x) { return x * x * x * x; }

/// The depths are for light, medium and heavy oil, m.
struct Shore {
  double release_per_day;
  double porosity;
  std::array<double, 3> film;
  std::array<double, 3> penetration;
};

// A bound belongs to the coarser class: 0.001 m is gravel and 0.256 m is rock.
const Shore& shore_of(double diameter) {
  static constexpr Shore sand{0.25, 0.05, {0.004, 0.017, 0.025}, {0.004, 0.017, 0.025}};
  static constexpr Shore gravel{0.15, 0.18, {0.002, 0.009, 0.015}, {0.0021, 0.0091, 0.0151}};
  static constexpr Shore rock{0.85, 0.0, {0.001, 0.005, 0.01}, {0.001, 0.005, 0.01}};
  if (diameter < 0.001) return sand;
  return diameter < 0.256 ? gravel : rock;
}

}  // namespace

/// Fay (1971): the inertial phase ends at A0 = 2.877 (g Δ V⁵ / νw²)^(1/6).
double SpreadingLaw::initial_area() const {
  switch (oil.etal) {
    case Spreading::fay:
      // The volume outside the root turns V^(-1/6) into V^(5/6). An oil denser than water would
      // make the base negative and the result not a number.
      return std::pow(gravity * buoyancy(oil) / (water_viscosity * water_viscosity * oil.spill_volume), 1.0 / 6.0) *
             2.876792267091727 * oil.spill_volume / shares;
    case Spreading::viscous: return 0.0;
    case Spreading::fixed_area: return oil.fixed_area;
  }
  fail({.fr = "ETAL={} INCONNU DANS OIL_FLOT", .en = "ETAL={} UNKNOWN IN OIL_FLOT"}, oil.etal);
}

/// Fay: A − A0 = π 1.21⁴ v (g Δ / (V √νw))^(1/3) √t. Held back by its own viscosity: A⁴ = 13.5π g Δ v⁴ t / (ν V).
double SpreadingLaw::area_after(const OilParticle& particle, double dt) const {
  const double volume = slick_volume(particle, oil);
  const double drive = gravity * buoyancy(oil) / oil.spill_volume;
  if (oil.etal == Spreading::fay) {
    const double start = initial_area();
    const double rate = std::numbers::pi * fourth_power(1.21) * volume * std::cbrt(drive / std::sqrt(water_viscosity));
    // Growth with √t means that the squares of A − A0 add up: 3 m² beyond the start and a step
    // worth 4 m² give 5 m² beyond it.
    return start + std::hypot(particle.area - start, rate * std::sqrt(dt));
  }
  if (oil.etal == Spreading::viscous) {
    const double growth = 13.5 * std::numbers::pi * drive * dt * fourth_power(volume) / oil.oil_viscosity;
    return std::sqrt(std::sqrt(fourth_power(particle.area) + growth));
  }
  return particle.area;
}

double roughness_diameter(double cf, double depth) {
  // With cf = 0.01 and 1 m of water this is 0.038 m, gravel; on a dry point the lower limit
  // usually decides.
  return std::max(6.5e-5, 38000.83392799998 * cf * cf * cf * std::max(depth, 1e-4));
}

double refloating_probability(double diameter, double time) {
  // On sand, one day gives 1 − e^(−0.25) = 0.22. `expm1` keeps the digits for short times.
  return -std::expm1(-shore_of(diameter).release_per_day / 86400.0 * time);
}

double holding_capacity(double diameter, double viscosity, double area) {
  const Shore& shore = shore_of(diameter);
  // Both 3e-5 and 0.002 m²/s count as medium oil, index 1.
  const int weight = (viscosity >= 3e-5 ? 1 : 0) + (viscosity > 0.002 ? 1 : 0);
  return shore.film[weight] * area + shore.porosity * shore.penetration[weight] * 0.5 * std::sqrt(area);
}

}  // namespace quirval::hydro
