/*
 * Evaluates the friction coefficient, 2 (u* / U)², point by point for a given law.
 * `friction_by_zones` cuts the points into runs of equal law and hands each run to
 * `friction_law_coefficient`, which picks the formula once per run and applies it to the range.
 * The logarithmic and Colebrook-White laws have the unknown on both sides and are iterated; depths
 * and distances that they divide by must be positive.
 */
#include "hydro/friction/friction_laws.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

constexpr int max_updates = 50;
constexpr double tolerance = 1e-6;
constexpr double viscous_sublayer = 11.0;  // in wall units

double square(double x) { return x * x; }

double haaland(double ks, double h, double speed) {
  const double smooth = 1.725e-6 / h / std::max(speed, 1e-6);
  // The exponent is the single-precision 3.33 widened to double; a plain 3.33 would change the
  // last digits of the results.
  const double argument = std::pow(ks / 14.8 / h, double{3.33f}) + smooth * smooth * smooth;
  // Capping the argument below 1 keeps the logarithm away from zero, and so the quotient finite,
  // when the roughness is large against the depth.
  return 0.25 / square(0.6 * std::log10(std::min(argument, 0.999999)));
}

template <class Update>
double fixed_point(double value, Update update) {
  // The test is on the relative change. If the updates run out, the last value is returned without
  // an error.
  for (int k = 0; k < max_updates; ++k) {
    const double previous = value;
    value = update(previous);
    if (std::abs((value - previous) / value) <= tolerance) break;
  }
  return value;
}

/// The friction velocity, m/s, that gives `speed` at the distance `y` from a smooth, transitional or rough wall.
double wall_friction_velocity(double ks, double y, double speed) {
  const double scaled_speed = karman_constant * speed;
  const auto smooth = [&](double ustar) {
    // The lower bound on y+ keeps the logarithm at ln 99 ≈ 4.6 or more, so the quotient stays
    // positive and finite.
    return scaled_speed / std::log(9.0 * std::max(viscous_sublayer, ustar * y / water_viscosity));
  };
  // A negligible roughness is handled first, because the rough profile divides by `ks`. The
  // iteration starts at y+ = 100.
  if (ks < 1e-9) return fixed_point(100.0 * water_viscosity / y, smooth);

  const double rough_profile = std::log(y / ks) + 8.5 * karman_constant;
  const double rough = scaled_speed / rough_profile;
  // From k+ = 70 the wall is fully rough and the explicit value is final; below that it only
  // starts the iteration.
  if (ks * rough / water_viscosity >= 70.0) return rough;
  return fixed_point(rough, [&](double ustar) {
    const double k_plus = ustar * ks / water_viscosity;
    if (k_plus < 3.32) return smooth(ustar);
    return scaled_speed / (rough_profile + (3.32 * std::log(k_plus) - 9.96 * karman_constant) / k_plus);
  });
}

double logarithmic_wall(double ks, double y, double speed) {
  if (speed < 1e-9) return 20.0;
  double ustar = wall_friction_velocity(ks, y, speed);
  // Within the viscous sublayer the profile is linear, U / u* = y u* / ν, which gives u* directly.
  if (y * ustar / water_viscosity < viscous_sublayer) ustar = std::sqrt(water_viscosity * speed / y);
  return 2.0 * square(ustar / speed);
}

double colebrook_white(double ks, double ndef, double h, double speed, double gravity) {
  const double reynolds = 4.0 * speed * h / water_viscosity;
  // Laminar flow: a Reynolds number of 200 gives 0.08, and the floor of 100 limits the coefficient
  // to 0.16 as the speed goes to zero.
  if (reynolds <= 500.0) return 16.0 / std::max(reynolds, 100.0);
  if (h <= ks) return manning(ndef, std::cbrt(h), gravity);

  const double relative_roughness = ks / (14.84 * h);
  double x = 2.5;  // 1 / √λ
  for (int updates = 1; updates < max_updates - 1; ++updates) {
    const double previous = x;
    x = -2.03 * std::log10(4.4 * x / reynolds + relative_roughness);
    if (std::abs((x - previous) / x) <= tolerance) return 0.25 / square(x);
  }
  // Without convergence the Reynolds term is dropped, which leaves the explicit fully rough
  // formula. As above, cf = λ / 4 = 0.25 / x², so x = 5 gives 0.01.
  return 0.25 / square(2.03 * std::log10(relative_roughness));
}

}  // namespace

void friction_law_coefficient(std::span<double> cf, int first, int end, FrictionLaw law, const FrictionInputs& in) {
  const auto each = [&](auto formula) {
    for (int i = first; i < end; ++i) cf[i] = formula(i);
  };
  const double g = in.gravity;
  const std::span<const double> k = in.roughness, h = in.depth, speed = in.speed;
  // The table is optional; where it is given, its entries must match the index `i` of the points.
  const auto cube_root = [&](int i) { return in.cube_roots != nullptr ? in.cube_roots->at(i, h[i]) : std::cbrt(h[i]); };
  switch (law) {
    case FrictionLaw::none: return each([](int) { return 0.0; });
    case FrictionLaw::haaland: return each([&](int i) { return haaland(k[i], h[i], speed[i]); });
    case FrictionLaw::chezy: return each([&](int i) { return chezy(k[i], g); });
    case FrictionLaw::strickler: return each([&](int i) { return strickler(k[i], cube_root(i), g); });
    case FrictionLaw::manning: return each([&](int i) { return manning(k[i], cube_root(i), g); });
    case FrictionLaw::nikuradse: return each([&](int i) { return nikuradse(k[i], h[i]); });
    case FrictionLaw::logarithmic_wall:
      return each([&](int i) { return logarithmic_wall(k[i], wall_distance_share * in.distance[i], speed[i]); });
    case FrictionLaw::colebrook_white:
      return each([&](int i) { return colebrook_white(k[i], in.ndef[i], h[i], speed[i], g); });
  }
  fail({.fr = "{I5} : LOI DE FROTTEMENT INCONNUE", .en = "{I5} : UNKNOWN FRICTION LAW"}, law);
}

void friction_by_zones(std::span<double> cf, std::span<const FrictionLaw> laws, const FrictionInputs& in) {
  const int count = static_cast<int>(laws.size());
  // Laws M, M, M, C, C give the ranges [0, 3) and [3, 5). The inputs are indexed by point, not
  // from the start of a run, and an empty `laws` does nothing.
  for (int first = 0, end = 0; first < count; first = end) {
    while (end < count && laws[end] == laws[first]) ++end;
    friction_law_coefficient(cf, first, end, laws[first], in);
  }
}

}  // namespace quirval::hydro
