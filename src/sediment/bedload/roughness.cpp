/*
 * Predicts how rough the bed forms make the bed, from the mean diameter of the active layer and
 * the water and waves above it. The entry point starts the total roughness from that of the grains
 * and adds, point by point, either wave ripples or the forms of a current. It reads `ksp` and
 * overwrites `ks`, so the grain roughness must be ready before the call.
 */
#include "sediment/bedload/roughness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

// The values are those of the option in the settings; 2 has no meaning here and stops the run.
enum class Bedforms { none = 0, ripples = 1, all = 3 };

/// m: finer grains are silt, which builds neither mega-ripples nor dunes.
constexpr double silt_limit = 0.000032;
/// m: finer sand builds lower forms.
constexpr double fine_sand_limit = 0.000093;

/// Δ g d, m²/s²: the square of a velocity over it is a mobility number.
double grain_buoyancy(double diameter, const PhysicalConstants& physics) {
  return physics.relative_density() * physics.gravity * diameter;
}

/// By how much a current lengthens the orbits.
double current_enhancement(double uw, double speed, double diameter, const PhysicalConstants& physics) {
  // Without orbits the ratio of velocities below would have no bound.
  if (uw <= 1e-6) return 1.0;
  const double grain_number = 0.25 * diameter * std::sqrt(grain_buoyancy(diameter, physics)) / physics.water_viscosity;
  const double m = std::tanh(0.3 * std::cbrt(grain_number * grain_number));
  return 1.0 + 0.81 * m * m * std::sqrt(m) * std::pow(speed / uw, 1.9);
}

/// Orbital diameter over ripple height: the root R of η / λ = exp(−0.095 ln² R + 0.442 ln R − 2.28).
double orbit_over_height(double orbit, double wavelength) {
  // With x = ln R, the relation becomes 0.095 x² − 1.442 x + 2.28 + ln(orbit / λ) = 0. The vertex
  // lies at 7.59 and the smaller root is taken; where no real root exists, the floor returns the
  // vertex itself.
  constexpr double vertex = 1.442 / 0.19;
  return std::exp(vertex - std::sqrt(std::max(vertex * vertex - (2.28 + std::log(orbit / wavelength)) / 0.095, 0.0)));
}

}  // namespace

double ripple_roughness_waves(double uw, double period, double speed, double diameter,
                              const PhysicalConstants& physics) {
  // Also catches waves of zero velocity, whose orbit would have no logarithm.
  if (uw * uw / grain_buoyancy(diameter, physics) < 1.69) return 0.0;
  const double orbit = current_enhancement(uw, speed, diameter, physics) * uw * period / std::numbers::pi;
  const double anorbital_length = 535.0 * diameter, orbital_length = 0.62 * orbit;
  const double ratio = orbit_over_height(orbit, anorbital_length);
  if (ratio <= 20.0) return 0.17 * orbital_length;
  if (ratio > 100.0) return orbit / ratio;
  // The weight is 1 at a ratio of 20 and 0 at 100, so the length passes from the orbital to the
  // anorbital one without a jump.
  const double orbital_weight = std::log(100.0 / ratio) / std::log(5.0);
  const double length = anorbital_length * std::pow(orbital_length / anorbital_length, orbital_weight);
  return orbit / orbit_over_height(orbit, length);
}

BedformRoughness bedform_roughness_current(double speed, double depth, double diameter,
                                           const PhysicalConstants& physics) {
  if (diameter < silt_limit) return {.ripples = 20.0 * silt_limit, .combined = 20.0 * silt_limit};
  const double mobility = speed * speed / grain_buoyancy(diameter, physics);
  const double coarse = diameter > 0.0005 ? std::pow(0.0005 / diameter, 1.5) : 1.0;
  const double fine = std::min(diameter / fine_sand_limit, 1.0);

  // Falls from about 149 diameters at rest to 85 at a mobility of 150, then towards 20 in strong
  // currents.
  const double ripples = coarse * diameter * (85.0 - 65.0 * std::tanh(0.015 * (mobility - 150.0)));
  double mega_ripples = 0.0;
  if (diameter > silt_limit && mobility > 550.0)
    mega_ripples = diameter >= fine_sand_limit ? 0.02 : 200.0 * diameter;
  else if (diameter > silt_limit)
    mega_ripples = fine * 0.00002 * depth * (1.0 - std::exp(-0.05 * mobility));
  // Dunes are washed out from a mobility of 600 and never count for more than 1 m.
  const double dunes =
      std::min(fine * 0.00008 * depth * std::max(600.0 - mobility, 0.0) * (1.0 - std::exp(-0.02 * mobility)), 1.0);
  return {.ripples = ripples, .combined = std::sqrt(ripples * ripples + mega_ripples * mega_ripples + dunes * dunes)};
}

void ks_dunaris(SedimentState& state, const SedimentSettings& settings) {
  const auto forms = static_cast<Bedforms>(settings.friction.roughness_predictor_option);
  if (forms != Bedforms::none && forms != Bedforms::ripples && forms != Bedforms::all)
    fail({.fr = "KS_DUNARIS :\nOPTION DU PREDICTEUR DE RUGOSITE\nVALEUR NON PREVUE : {I6}",
          .en = "KS_DUNARIS:\nBED ROUGHNESS PREDICTOR OPTION\nUNEXPECTED VALUE:{I6}"},
         forms);

  ShearFields& shear = state.shear;
  std::ranges::copy(shear.ksp, shear.ks.begin());
  // `ksr` keeps what the caller put there.
  if (forms == Bedforms::none) return;
  for (int point = 0; point < shear.ks.size(); ++point) {
    const double speed = state.water.unorm[point], diameter = state.layers.acladm[point];
    // Waves count only for the ripples option; with all forms, a run with waves still uses the
    // current's formulas.
    if (forms == Bedforms::ripples && settings.wave_effects) {
      const double height =
          ripple_roughness_waves(state.waves.uw[point], state.waves.tw[point], speed, diameter, settings.physics);
      // Ripples are never smoother than the grains, so `ks` is at least twice `ksp` here.
      shear.ksr[point] = std::max(height, shear.ksp[point]);
      shear.ks[point] += shear.ksr[point];
    } else {
      const auto bed = bedform_roughness_current(speed, state.water.hn[point], diameter, settings.physics);
      shear.ksr[point] = bed.ripples;
      shear.ks[point] += forms == Bedforms::all ? bed.combined : bed.ripples;
    }
  }
}

}  // namespace quirval::sediment
