// Roe's flux, with the slope of the bottom split over the same waves.
#pragma once

#include "hydro/finite_volumes/normal_frame.h"

namespace quirval::hydro {

/// Roe's mean state of a face.
struct RoeAverage {
  RoeAverage(const SideState& left, const SideState& right, double gravity) {
    const double scale = 1.0 / std::max(left.root_h + right.root_h, 1e-8);
    un = (left.root_h * left.un + right.root_h * right.un) * scale;
    ut = (left.root_h * left.ut + right.root_h * right.ut) * scale;
    celerity = std::sqrt(0.5 * gravity * (left.h + right.h));
  }

  /// +1 if the upwind side is the left one, else −1.
  double direction() const { return un >= -1e-6 ? 1.0 : -1.0; }
  /// The eigenvector of the wave that travels at un + sign · celerity.
  NormalFlux wave(double sign) const { return {1.0, un + sign * celerity, ut}; }

  /// The speed of the wave that may run against the flow, counted along the flow: it is negative if the wave does.
  /// Where the speeds `left` and `right` of the two sides show a rarefaction through zero, it always does.
  double counter_speed(double left, double right) const {
    const double speed = direction() * un - celerity;
    return left < 0.0 && right > 0.0 ? std::min(0.0, speed) - 0.25 * (right - left) : speed;
  }

  double un, ut, celerity;
};

/// The flux of the upwind side, and the wave that runs against the flow. One side must be wet.
inline NormalFlux roe_segment_flux(const SideState& left, const SideState& right, double gravity) {
  const RoeAverage mean(left, right, gravity);
  const double sign = mean.direction(), root_g = std::sqrt(gravity);
  const double speed =
      mean.counter_speed(left.un - sign * root_g * left.root_h, right.un - sign * root_g * right.root_h);
  const NormalFlux upwind = physical_flux(sign > 0.0 ? left : right, gravity);
  if (speed >= 0.0) return upwind;
  const double jump =
      (mean.celerity + sign * mean.un) * (right.h - left.h) - sign * (right.h * right.un - left.h * left.un);
  return upwind + speed * jump / (2.0 * mean.celerity) * mean.wave(-sign);
}

/// What the step in the bottom adds to the two fluxes. A bank counts only up to the surface that meets it.
inline InterfaceFlux roe_bottom_source(const SideState& left, const SideState& right, double gravity) {
  const double rise = std::clamp(right.z - left.z, -right.h, left.h);
  if (rise == 0.0) return {};
  const RoeAverage mean(left, right, gravity);
  const double root_g = std::sqrt(gravity);
  if (mean.counter_speed(left.un - root_g * left.root_h, right.un - root_g * right.root_h) < 0.0) {
    const double strength = -0.5 * mean.celerity * rise;
    return {strength * mean.wave(-1.0), strength * mean.wave(1.0)};
  }
  const double push = mean.celerity * mean.celerity * rise;
  return mean.direction() > 0.0 ? with_pressures({}, 0.0, -push) : with_pressures({}, push, 0.0);
}

inline InterfaceFlux roe_flux(const SideState& left, const SideState& right, double gravity) {
  const auto wet_part = [](const SideState& side) { return side.h > dry_depth ? side : SideState{}; };
  const NormalFlux flux = roe_segment_flux(wet_part(left), wet_part(right), gravity);
  const auto not_negative = [](const SideState& side) { return side.h < 0.0 ? SideState{.z = side.z} : side; };
  const SideState low_left = not_negative(left), low_right = not_negative(right);
  // Water that stands below the bottom of the other side meets a step: only the higher side's water crosses, over it,
  // and the lower side feels the step as a wall. The waves of the bottom would draw water from the higher side
  // whether it holds any or not, and empty it below zero.
  if (low_left.z > low_right.z + low_right.h) {
    const NormalFlux over =
        wet_part(left).h > 0.0 ? roe_segment_flux(wet_part(left), SideState{}, gravity) : NormalFlux{};
    return with_pressures(over, 0.0, 0.5 * gravity * low_right.h * low_right.h);
  }
  if (low_right.z > low_left.z + low_left.h) {
    const NormalFlux over =
        wet_part(right).h > 0.0 ? roe_segment_flux(SideState{}, wet_part(right), gravity) : NormalFlux{};
    return with_pressures(over, 0.5 * gravity * low_left.h * low_left.h, 0.0);
  }
  const InterfaceFlux source = roe_bottom_source(low_left, low_right, gravity);
  InterfaceFlux through{flux + source.leaving, flux + source.entering};
  // Nor does a dry side give water to one that flows away from it. The waves of a step in the bottom carry water
  // whatever the side above it holds: they may take from it no more than it would send onto dry land.
  double mass = through.leaving.mass;
  if (left.h <= dry_depth) mass = std::min(mass, 0.0);
  if (right.h <= dry_depth) mass = std::max(mass, 0.0);
  if (source.leaving.mass > 0.0) mass = std::min(mass, std::max(flux.mass, dry_bed_outflow(low_left, gravity)));
  if (source.leaving.mass < 0.0) {
    const SideState mirrored{.h = low_right.h, .un = -low_right.un, .root_h = low_right.root_h};
    mass = std::max(mass, std::min(flux.mass, -dry_bed_outflow(mirrored, gravity)));
  }
  through.leaving.mass = through.entering.mass = mass;
  return through;
}

/// The pressure on a wall: raised by water that runs into it, lowered by the rarefaction behind water that leaves it.
inline double roe_wall_pressure(const SideState& side, double gravity) {
  if (side.h <= 0.0) return 0.0;
  const double at_rest = 0.5 * gravity * side.h * side.h;
  const double froude = side.un / std::sqrt(gravity * side.h);
  if (froude > 0.0) return at_rest * (1.0 + 2.0 * froude);
  const double celerity_ratio = std::max(0.0, 1.0 + 0.5 * froude), depth_ratio = celerity_ratio * celerity_ratio;
  return at_rest * depth_ratio * depth_ratio;
}

}  // namespace quirval::hydro
