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
  const InterfaceFlux source = roe_bottom_source(not_negative(left), not_negative(right), gravity);
  return {flux + source.leaving, flux + source.entering};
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
