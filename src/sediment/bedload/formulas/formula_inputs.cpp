/*
 * Works out, once for a class, the factors that depend on the grain and the water alone, so that
 * the formulas need not take these roots and powers again at each point. The settings are held by
 * reference and the table by pointer, so both must outlive the object.
 */
#include "sediment/bedload/formulas/formula_inputs.h"

#include <cmath>

namespace quirval::sediment {

GrainConstants::GrainConstants(const GrainClass& grain, const SedimentSettings& run, const BijkerTable* table)
    : GrainClass(grain), settings(run), bijker_table(table), critical_velocity(grain, 0.0005) {
  reduced_gravity = run.physics.relative_density() * run.physics.gravity;
  dstar = dimensionless_diameter(diameter, run.physics);
  const double buoyancy = reduced_gravity * diameter, viscous = 36.0 / (dstar * dstar * dstar);
  shields_per_stress = 1.0 / (run.physics.water_density * buoyancy);
  transport_scale = diameter * std::sqrt(buoyancy);
  rubey_factor = std::sqrt(2.0 / 3.0 + viscous) - std::sqrt(viscous);
  van_rijn_factor = 0.053 * std::pow(dstar, -0.3);
  soulsby_divisor = std::pow(buoyancy, 1.2);
  soulsby_suspension = 0.012 * diameter * std::pow(dstar, -0.6);
}

}  // namespace quirval::sediment
