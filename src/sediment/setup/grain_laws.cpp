/*
 * Derives from a grain's diameter its settling velocity, critical Shields parameter and critical
 * speed. `grain_class` chains the laws and hands the dimensionless diameter on to the Shields
 * curve.
 */
#include "sediment/setup/grain_laws.h"

#include <cmath>

namespace quirval::sediment {

double dimensionless_diameter(double diameter, const PhysicalConstants& physics) {
  const double nu = physics.water_viscosity;
  return diameter * std::cbrt(physics.relative_density() * physics.gravity / (nu * nu));
}

double settling_velocity_law(double diameter, const PhysicalConstants& physics) {
  const double buoyancy = physics.relative_density() * physics.gravity * diameter;
  const double nu = physics.water_viscosity;
  if (diameter < 1e-4) return buoyancy * diameter / (18.0 * nu);
  if (diameter < 1e-3)
    return 10.0 * nu / diameter * (std::sqrt(1.0 + 0.01 * buoyancy * diameter * diameter / (nu * nu)) - 1.0);
  return 1.1 * std::sqrt(buoyancy);
}

double shields_curve(double dstar, double coarse_limit) {
  if (dstar <= 4.0) return 0.24 / dstar;
  if (dstar <= 10.0) return 0.14 * std::pow(dstar, -0.64);
  if (dstar <= 20.0) return 0.04 * std::pow(dstar, -0.1);
  if (dstar <= 150.0) return 0.013 * std::pow(dstar, 0.29);
  return coarse_limit;
}

// A grain of exactly `coarse_from` takes the second law. With d = d90 = 0.2 mm the scale is 0.081,
// so a depth of 1 m gives 0.081 log10(20000) = 0.35 m/s.
CriticalVelocity::CriticalVelocity(const GrainClass& grain, double coarse_from)
    : scale_(grain.diameter < coarse_from ? 0.19 * std::pow(grain.diameter, 0.1) : 8.5 * std::pow(grain.diameter, 0.6)),
      d90_(grain.d90) {}

// `d90` starts equal to the diameter, as for a uniform sand; `read_class` may overwrite it and
// both laws' values afterwards.
GrainClass grain_class(double diameter, const PhysicalConstants& physics) {
  return {.diameter = diameter,
          .d90 = diameter,
          .settling_velocity = settling_velocity_law(diameter, physics),
          .critical_shields = shields_curve(dimensionless_diameter(diameter, physics))};
}

}  // namespace quirval::sediment
