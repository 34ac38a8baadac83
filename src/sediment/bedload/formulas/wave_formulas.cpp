/*
 * Turns the state of one point and the constants of one class into the load that waves and a
 * current carry together, by four independent formulas. Each first builds its own measure of the
 * joint forcing: a summed stress, a velocity above a threshold, moments of the velocity, or the
 * two halves of the wave. The last two share the angle from the current to the waves and a
 * friction factor drawn from the combined stress. Nothing is kept between calls, and the stresses
 * and friction factors of the point must be set beforehand.
 */
#include "sediment/bedload/formulas/wave_formulas.h"

#include <cmath>
#include <numbers>

#include "frame/numerics/constants.h"
#include "sediment/bedload/formulas/bijker_table.h"

namespace quirval::sediment {
namespace {

using std::numbers::pi;

// Serves alike for shares, velocities and durations, whatever their unit.
constexpr double negligible = 1e-6;

double cube(double x) { return x * x * x; }

// Radians. `thetaw` is in degrees from the y axis towards the x axis: at 90, a current along x
// gives 0 and one along y gives −π/2.
double angle_to_waves(const BedPoint& at) {
  return 0.5 * pi - at.thetaw * radians_per_degree - current_direction(at.u, at.v);
}

/// N/m², by Soulsby's fit in the share that the current has of the two stresses.
double combined_stress(const BedPoint& at, double phi) {
  const double share = at.tob / std::max(at.tob + at.tobw, negligible);
  // Leaves early because the exponent of the share can be negative, which would give an infinite
  // gain at a share of 0. Two zero stresses also end here and give 0.
  if (share <= negligible) return at.tobw;
  if (share >= 1.0) return at.tob;
  const double q = std::log10(2.0 * std::max(at.fw, negligible) / std::max(at.cf, negligible));
  // The sign of the cosine is dropped: waves swing both ways, so φ and π − φ give the same stress.
  const double alignment = std::abs(std::cos(phi));
  const double r = std::pow(alignment, 0.82), p = std::pow(alignment, 2.7);
  const auto gain = [share](double factor, double first, double second) {
    return 1.0 + factor * std::pow(share, first) * std::pow(1.0 - share, second);
  };
  const double of_waves = gain(1.87 * r - 0.07 + (-0.34 - 0.12 * r) * q, 0.72 - 0.33 * r + (0.34 * r + 0.08) * q,
                               0.78 - 0.23 * r + (0.12 - 0.12 * r) * q);
  const double of_current = gain(0.51 * p + 0.27 + (-0.1 - 0.24 * p) * q, 0.13 * p - 0.75 + (0.02 * p + 0.12) * q,
                                 0.4 * p + 0.89 + (0.5 - 0.28 * p) * q);
  return at.tobw * of_waves + at.tob * share * of_current;
}

/// The ratio of settling time to half period beyond which grains stay up into the next half of the wave.
double sheet_flow_limit(double shields) {
  // The arc stays real, as `rise` is at most 0.2 / 0.58 = 0.34. The last two branches meet at 1.5,
  // where both give 0.570.
  if (shields <= 0.2) return 0.03;
  if (shields <= 0.4) {
    const double rise = (shields - 0.2) / 0.58;
    return 1.0 - std::sqrt(1.0 - rise * rise);
  }
  return shields <= 1.5 ? 0.8104 * std::sqrt(shields) - 0.4225 : 0.7236 * std::sqrt(shields) - 0.3162;
}

/// The sand that one half of the wave lifts, without dimension.
struct LiftedSand {
  double carried = 0.0;  ///< within that half
  double left = 0.0;     ///< to the other one
};

// The fall distance cancels out, so that both parts add up to u² / (Δ g d) and the limit only
// divides them: a lag of 0.5 under a limit of 0.3 keeps three fifths and leaves two fifths. A half
// of almost no duration gets a tiny lag instead of a division by zero.
LiftedSand lifted_sand(const HalfCycle& half, double limit, const GrainConstants& grain) {
  const double fall = 2.0 * grain.settling_velocity * half.duration;
  const double lag =
      half.duration > negligible ? half.velocity * half.velocity / (grain.reduced_gravity * fall) : negligible;
  return {.carried = std::min(lag, limit) * fall / grain.diameter,
          .left = std::max(lag - limit, 0.0) * fall / grain.diameter};
}

}  // namespace

Load bijker_formula(const BedPoint& at, const GrainConstants& grain) {
  const SedimentSettings& settings = grain.settings;
  const double density = settings.physics.water_density, zero = settings.physics.sed_zero;
  // `tobw` belongs to the peak orbital velocity, and the square of a sine has a mean of one half.
  const double stress = settings.wave_effects ? at.tob + 0.5 * at.tobw : at.tob;
  // Both the exponential and the Rouse number below divide by the stress.
  if (stress * at.mu <= zero) return {};
  const double bed = settings.bedload.bijker_coefficient * grain.diameter * std::sqrt(at.tob / density) *
                     std::exp(-0.27 / (grain.shields_per_stress * stress * at.mu));
  const double rouse = grain.settling_velocity / (karman_constant * std::sqrt(stress / density));
  const double relative_roughness = std::max(at.ksr, at.ksp) / std::max(at.depth, zero);
  // Needs constants built with a table, since the constructor's default is a null pointer.
  return {.bed = bed, .suspended = bed * grain.bijker_table->tbijfr(rouse, relative_roughness, at.number)};
}

Load soulsby_vanrijn_formula(const BedPoint& at, const GrainConstants& grain) {
  constexpr double roughness_length = 0.006;
  // This is 1 / √CD. In very shallow water it turns negative, −1 / κ at 6 mm or less, which does
  // no harm because it is squared below.
  const double over_root_drag =
      (std::log(std::max(at.depth, roughness_length) / roughness_length) - 1.0) / karman_constant;
  const double stirring = at.uw * over_root_drag;
  const double excess = std::sqrt(at.speed * at.speed + 0.018 * stirring * stirring) -
                        grain.critical_velocity.at(std::max(at.depth, grain.d90));
  // A negative excess raised to the power 2.4 would not be a number.
  if (excess <= 0.0) return {};
  const double rate = at.speed * std::pow(excess, 2.4) / grain.soulsby_divisor;
  return {.bed = 0.005 * at.depth * std::pow(grain.diameter / std::max(at.depth, grain.diameter), 1.2) * rate,
          .suspended = grain.soulsby_suspension * rate};
}

Load bailard_formula(const BedPoint& at, const GrainConstants& grain) {
  constexpr double bed_efficiency = 0.21, suspension_efficiency = 0.025, tan_friction = std::numbers::inv_sqrt3;
  const double phi = angle_to_waves(at);
  const VelocityMoments moments = velocity_moments(at.speed, at.uw, phi);
  // The friction factor times a squared velocity is a stress over the density, hence the division
  // by Δ g alone.
  const double scale =
      std::abs(wave_current_friction(at, phi, grain.settings.physics.water_density)) / grain.reduced_gravity;
  const double third = std::sqrt(moments.along * moments.along + moments.across * moments.across);
  return {.bed = bed_efficiency / tan_friction * scale * third,
          .suspended = suspension_efficiency / grain.settling_velocity * scale * moments.fourth};
}

Load dibajnia_watanabe_formula(const BedPoint& at, const GrainConstants& grain) {
  const double phi = angle_to_waves(at), buoyancy = grain.reduced_gravity * grain.diameter;
  const double along = at.speed * std::cos(phi), across = at.speed * std::sin(phi);
  const auto [crest, trough] = half_cycle_velocities(along, at.uw, at.tw);
  const double friction = wave_current_friction(at, phi, grain.settings.physics.water_density);
  // The argument is the combined stress over ρ Δ g d, a Shields parameter, because the friction
  // factor was defined by the same sum of squares.
  const double limit = sheet_flow_limit((at.speed * at.speed + 0.5 * at.uw * at.uw) * friction / buoyancy);
  const LiftedSand by_crest = lifted_sand(crest, limit, grain), by_trough = lifted_sand(trough, limit, grain);

  const auto steady = [buoyancy](double velocity) { return cube(2.0 * velocity * velocity / buoyancy); };
  const double forth = crest.velocity * crest.duration, back = trough.velocity * trough.duration;
  // Sand left up by one half travels with the other: the crest moves its own and what the trough
  // left, and the trough the reverse.
  const double net =
      forth * (cube(by_crest.carried) + cube(by_trough.left)) - back * (cube(by_trough.carried) + cube(by_crest.left));
  // The sum of the two excursions is not positive when a current stronger than the orbits runs
  // against the waves; the steady law then stands in.
  const double intensity = std::hypot(forth + back > 0.0 ? net / (forth + back) : steady(along), steady(across));
  // Amounts to the power 0.55 of the intensity; the floor avoids 0 / 0 at rest.
  return {.bed =
              1e-4 * grain.settling_velocity * grain.diameter * intensity / std::pow(std::max(intensity, 1e-10), 0.45)};
}

double current_direction(double x, double y) {
  // The quotient y / x is of no use near the y axis. Elsewhere the arc tangent covers the right
  // half plane and π is added on the left: (−1, 1) gives −π/4 + π = 3π/4.
  if (std::abs(x) <= negligible) return y <= negligible ? -0.5 * pi : 0.5 * pi;
  return std::atan(y / x) + (x < 0.0 ? pi : 0.0);
}

double wave_current_friction(const BedPoint& at, double phi, double water_density) {
  return combined_stress(at, phi) / std::max((at.speed * at.speed + 0.5 * at.uw * at.uw) * water_density, 1e-10);
}

VelocityMoments velocity_moments(double speed, double uw, double phi) {
  // Odd powers of the sine average to zero, its square to 1/2 and its fourth power to 3/8. With
  // both velocities 1 and φ = 0, `along` is 2.5 and `fourth` 4.375.
  const double current = speed * speed, waves = uw * uw;
  return {.along = ((1.0 + 0.5 * std::cos(2.0 * phi)) * waves + current) * speed,
          .across = 0.5 * waves * std::sin(2.0 * phi) * speed,
          .fourth = current * current + 3.0 * current * waves + 0.375 * waves * waves};
}

WaveCycle half_cycle_velocities(double current, double uw, double period) {
  const double speed = std::abs(current), energy = 2.0 * speed * speed + uw * uw;
  if (speed <= negligible) return {.crest = {uw, 0.5 * period}, .trough = {uw, 0.5 * period}};
  // The flow never turns back, so the crest takes the whole period and keeps the sign of the
  // current.
  if (uw <= speed)
    return {.crest = {std::copysign(std::sqrt(energy), current), period}, .trough = {negligible, negligible}};
  // The velocity changes sign where the cosine equals the ratio. At a ratio of 0.5 the trough
  // phase is π/3 and the crest lasts two thirds of the period.
  const double ratio = speed / uw, trough_phase = std::acos(ratio), crest_phase = pi - trough_phase;
  const double asymmetry = 3.0 * speed * uw * std::sqrt(1.0 - ratio * ratio);
  // When `uw` barely exceeds the current, the trough energy is a difference of nearly equal
  // numbers, and the floor keeps rounding from making the root invalid.
  return {.crest = {std::sqrt(energy + asymmetry / crest_phase), period * crest_phase / pi},
          .trough = {std::sqrt(std::max(energy - asymmetry / trough_phase, 0.0)), period * trough_phase / pi}};
}

}  // namespace quirval::sediment
