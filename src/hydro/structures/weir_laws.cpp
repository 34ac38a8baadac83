/*
 * Turns levels, crest heights and bed friction into discharges over a weir and speeds along it.
 * `weir_unit_discharge` orders two levels, lets `weir_is_drowned` choose between the free and the
 * submerged law, and adds the sign. `weir_segment_discharge` integrates along a crest by itself:
 * it expects the levels already ordered and returns no sign. The tangential functions share
 * `crest_friction`, and the last two build the same pull and drag, so a change to one must go into
 * the other.
 */
#include "hydro/structures/weir_laws.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"

namespace quirval::hydro {

double weir_free_flow(double upstream, double crest, double mu, double gravity) {
  const double head = std::max(upstream - crest, 0.0);
  return mu * std::sqrt(2.0 * gravity) * head * std::sqrt(head);
}

double weir_submerged_flow(double upstream, double downstream, double crest, double mu, double gravity) {
  if (crest > upstream && crest > downstream) return 0.0;
  return 2.598 * mu * std::sqrt(2.0 * gravity) * (downstream - crest) * std::sqrt(upstream - downstream);
}

bool weir_is_drowned(double level_a, double level_b, double crest) {
  const auto [downstream, upstream] = std::minmax(level_a, level_b);
  // Equality counts as drowned. With the crest at 1 m and 4 m upstream the limit is 8/3 + 1/3 = 3
  // m, where both laws give 5.196 μ √(2g): 2.598 · 2 · √1 and 3^1.5.
  return !(downstream < 2.0 * upstream / 3.0 + crest / 3.0);
}

double weir_unit_discharge(double level_a, double level_b, double crest, double mu, double gravity) {
  const auto [downstream, upstream] = std::minmax(level_a, level_b);
  const double q = weir_is_drowned(level_a, level_b, crest)
                       ? weir_submerged_flow(upstream, downstream, crest, mu, gravity)
                       : weir_free_flow(upstream, crest, mu, gravity);
  return level_a > level_b ? q : -q;
}

double weir_segment_discharge(double upstream, double downstream, const std::array<double, 2>& crests, double length,
                              double mu, double gravity) {
  const double slope = std::abs(crests[0] - crests[1]) / length;
  const bool sloping = slope > 1e-4;
  const double base = sloping ? std::min(crests[0], crests[1]) : crests[0];
  const double head = upstream - base;
  if (head < 0.0) return 0.0;

  // The crest is drowned where it lies below 3 Z₂ − 2 Z₁.
  const double cover = 3.0 * downstream - 2.0 * upstream - base;
  // Measured from the lower end. Levels 4 and 3.5 m over crests 1 and 3 m, 10 m long, give slope
  // 0.2, cover 1.5 and 7.5 m drowned; there the crest is at 2.5 m and the tail, 1 m, is 2/3 of the
  // head. A level crest never reaches the division: its cover is either not positive or above 0.
  const double drowned_length = cover <= 0.0 ? 0.0 : cover > slope * length ? length : cover / slope;
  const double drowned =
      (downstream - base - 0.5 * slope * drowned_length) * drowned_length * std::sqrt(upstream - downstream);

  // Integral of (head − slope x)^1.5. The clamp makes the part of the crest above the upstream
  // level add nothing. It is called for sloping crests only, as it divides by the slope.
  const auto antiderivative = [&](double x) { return -0.4 / slope * std::pow(std::max(head - slope * x, 0.0), 2.5); };
  const double free = sloping ? antiderivative(length) - antiderivative(drowned_length)
                              : head * std::sqrt(head) * (length - drowned_length);
  return std::sqrt(2.0 * gravity) * (drowned + mu * free);
}

namespace {

/// The bed's friction coefficient CF of the law at the depth `head`, m.
double crest_friction(FrictionLaw law, double coefficient, double head, double gravity, std::string_view routine) {
  switch (law) {
    case FrictionLaw::chezy: return chezy(coefficient, gravity);
    case FrictionLaw::strickler: return strickler(coefficient, std::cbrt(head), gravity);
    case FrictionLaw::manning: return manning(coefficient, std::cbrt(head), gravity);
    case FrictionLaw::nikuradse: return nikuradse(coefficient, head);
    default:
      fail({.fr = "{} : OPTION INCONNUE :{I12}\n         POUR LA LOI DE FROTTEMENT",
            .en = "{} : UNKNOWN OPTION:{I12}\n         FOR THE FRICTION LAW"},
           routine, law);
  }
}

}  // namespace

double tangential_velocity(FrictionLaw law, double coefficient, double head, double slope, double gravity,
                           std::string_view routine) {
  const double cf = crest_friction(law, coefficient, head, gravity, routine);
  // The bed's stress ρ CF u² / 2 balances the weight's pull ρ g h S.
  const double speed = std::sqrt(2.0 * gravity * head * std::abs(slope) / cf);
  return slope < 0.0 ? -speed : speed;
}

double tangential_velocity_after(const CrestFlow& crest, double gravity, std::string_view routine) {
  const double cf = crest_friction(crest.law, crest.coefficient, crest.head, gravity, routine);
  // Must precede the division by the head. The friction comes first, so an unknown law stops the
  // run even over a dry crest.
  if (!(crest.head > 0.0)) return 0.0;
  // du/dt = g S − CF u|u| / (2 h) over the step, the stress taken at its end: drag u|u| + u = pull.
  const double pull = crest.start + gravity * crest.slope * crest.dt;
  const double drag = 0.5 * cf / crest.head * crest.dt;
  // The root is written without dividing by the drag, so zero drag returns the pull itself. Pull 6
  // and drag 1 give 12 / (1 + 5) = 2, and 2 · 2 + 2 = 6.
  return 2.0 * pull / (1.0 + std::sqrt(1.0 + 4.0 * drag * std::abs(pull)));
}

double tangential_velocity_answer(const CrestFlow& crest, double gravity, std::string_view routine) {
  const double cf = crest_friction(crest.law, crest.coefficient, crest.head, gravity, routine);
  if (!(crest.head > 0.0)) return 0.0;
  const double pull = crest.start + gravity * crest.slope * crest.dt;
  const double drag = 0.5 * cf / crest.head * crest.dt;
  // Derivative of that root by the pull: with pull 6 and drag 1, 1/5, which is 1 / (1 + 2 · drag ·
  // speed).
  return 1.0 / std::sqrt(1.0 + 4.0 * drag * std::abs(pull));
}

}  // namespace quirval::hydro
