/*
 * Relates the concentration near the bed to the depth mean, and the speed of the sediment to that
 * of the water, from assumed vertical profiles. The functions keep no state and work on one water
 * column at a time.
 */
#include "sediment/suspension/profile_laws.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/numerics/gamma.h"
#include "sediment/setup/grain_laws.h"

namespace quirval::sediment {
namespace {

/// At most 1 / 1.1.
double relative_height(double height, double depth) {
  return height > 0.0 ? height / std::max(depth, 1.1 * height) : 0.0;
}

}  // namespace

double suspension_rouse(const WaterColumn& column, double settling_velocity, double sed_zero) {
  if (column.zref >= column.depth) return 1.0;
  const double rouse_number = settling_velocity / (std::max(column.shear_velocity, sed_zero) * karman_constant);
  const double exponent = std::min(rouse_number - 1.0, 3.0);
  const double a = column.zref / column.depth;
  // The depth mean of (a / z)^R from a to 1, with R the Rouse number. Near R = 1 the quotient
  // tends to 0 / 0, so its limit is used. For a = 0.01, R = 2 gives 0.0099 and a ratio of 101.
  const double mean = std::abs(exponent) > 1e-4 ? a * (1.0 - std::pow(a, exponent)) / exponent : -a * std::log(a);
  return std::max(1.0 / std::max(sed_zero, mean), 1.0);
}

bool settles_beyond_supply(double ratio, double supplied, double mean) { return (ratio - 1.0) * mean > supplied; }

double suspension_betafactor(const WaterColumn& column, const GrainClass& grain, const SedimentSettings& settings,
                             double dt) {
  const double depth = column.depth, ws = grain.settling_velocity;
  if (depth <= settings.physics.depth_threshold) return 1.0;
  if (column.speed <= std::max(CriticalVelocity(grain).at(depth), 0.0)) return 1.0;

  const double shear_velocity = 1.3 * std::sqrt(0.125 * settings.friction.friction_coefficient) * column.speed;
  const double diffusivity = depth * shear_velocity / 15.0;
  const double peclet = ws * depth / diffusivity;
  const double f = ws * std::sqrt(dt / (4.0 * diffusivity)), f2 = f * f;
  const double erf = erf_from_gamma(f);
  // Rises from 0 for a very short step to 1 for a long one, as the profile adapts.
  const double adaptation =
      erf + 4.0 * f2 * (1.0 + f2) * (1.0 - erf) - (1.0 + 2.0 * f2) * 2.0 * f * std::numbers::inv_sqrtpi * std::exp(-f2);
  const double settling_time = peclet / (1.0 - std::exp(-peclet)) * diffusivity / (ws * ws) * adaptation;
  // No more settles in one step than the column holds.
  return std::min(settling_time, depth / ws) / dt;
}

double conv_factor(const WaterColumn& column, double ksr, double settling_velocity) {
  const double a = std::max(relative_height(column.zref, column.depth), relative_height(ksr, column.depth));
  if (a <= 0.0) return 1.0;
  const double power = 1.0 - std::min(settling_velocity / column.shear_velocity, 1.0) / karman_constant;
  const double log_a = std::log(a);

  // ∫ z^−P dz and ∫ z^−P ln z dz, from a to 1.
  double load = -log_a, log_moment = -0.5 * log_a * log_a;
  if (std::abs(power) >= 1e-8) {
    const double a_power = std::pow(a, power);
    load = (1.0 - a_power) / power;
    log_moment = -(a_power * log_a + load) / power;
  }
  const double log_roughness = log_a - std::log(30.0);
  // Mean of the logarithmic velocity weighted by concentration, over its plain depth mean.
  // `relative_height` keeps `a` below 1, so the divisor cannot be 0. For a = 0.01 and `power` = 0
  // it gives 0.81.
  return std::clamp(-(log_moment - load * log_roughness) / ((log_roughness + 1.0) * load), 0.0, 1.0);
}

}  // namespace quirval::sediment
