// States and fluxes in the frame of a face: along its normal, and along the face itself.
#pragma once

#include <algorithm>
#include <cmath>

namespace quirval::hydro {

/// At or below this depth, m, water has no velocity.
inline constexpr double dry_depth = 1e-6;
/// The same for the fluxes that hold it in single precision.
inline constexpr double single_dry_depth = 1e-6F;

inline double root_of_depth(double h) { return std::sqrt(std::max(h, 0.0)); }

/// The water on one side of a face.
struct SideState {
  double h = 0.0;                    ///< m
  double un = 0.0;                   ///< velocity along the normal, m/s
  double ut = 0.0;                   ///< velocity along the normal turned by a quarter to the left, m/s
  double z = 0.0;                    ///< bottom, m
  double root_h = root_of_depth(h);  ///< √h
};

/// Through one metre of face: volume, m²/s, and the two components of momentum, m³/s².
struct NormalFlux {
  double mass = 0.0, normal = 0.0, tangential = 0.0;

  friend NormalFlux operator+(const NormalFlux& a, const NormalFlux& b) {
    return {a.mass + b.mass, a.normal + b.normal, a.tangential + b.tangential};
  }
  friend NormalFlux operator*(double c, const NormalFlux& a) { return {c * a.mass, c * a.normal, c * a.tangential}; }
};

/// What leaves the left cell and what enters the right one. They differ by the push of the bottom.
struct InterfaceFlux {
  NormalFlux leaving = {}, entering = {};
};

/// The Saint-Venant flux (h un, h un² + g h²/2, h un ut).
inline NormalFlux physical_flux(const SideState& side, double gravity) {
  const double discharge = side.h * side.un;
  return {discharge, discharge * side.un + 0.5 * gravity * side.h * side.h, discharge * side.ut};
}

/// `flux`, with one more pressure force on each side.
inline InterfaceFlux with_pressures(const NormalFlux& flux, double left, double right) {
  return {{flux.mass, flux.normal + left, flux.tangential}, {flux.mass, flux.normal + right, flux.tangential}};
}

/// The volume flux, m²/s, that `side` sends through a face along its normal onto a dry bed: all of its own if it runs
/// there faster than its waves, else the critical flow of its rarefaction, ((un + 2c)/3)³/g. No wave that leaves the
/// side carries more.
inline double dry_bed_outflow(const SideState& side, double gravity) {
  const double celerity = std::sqrt(gravity * std::max(side.h, 0.0));
  if (side.un >= celerity) return side.h * side.un;
  const double critical = std::max(0.0, side.un + 2.0 * celerity) / 3.0;
  return critical * critical * critical / gravity;
}

struct SidePair {
  SideState left, right;
};

/// Hydrostatic reconstruction (Audusse et al., 2004): both sides stand on the higher bottom and keep their surface.
inline SidePair hydrostatic_depths(const SideState& left, const SideState& right) {
  const auto raised = [](const SideState& side, double z) {
    return SideState{.h = std::max(0.0, side.h - (z - side.z)), .un = side.un, .ut = side.ut, .z = z};
  };
  if (right.z > left.z) return {raised(left, right.z), right};
  if (left.z > right.z) return {left, raised(right, left.z)};
  return {left, right};
}

/// A flux for level ground, made fit for a step in the bottom: the water below the step presses against it.
template <class LevelFlux>
InterfaceFlux hydrostatic_flux(const SideState& left, const SideState& right, double gravity, LevelFlux level_flux) {
  const SidePair above = hydrostatic_depths(left, right);
  return with_pressures(level_flux(above.left, above.right),
                        0.5 * gravity * (left.h * left.h - above.left.h * above.left.h),
                        0.5 * gravity * (right.h * right.h - above.right.h * above.right.h));
}

}  // namespace quirval::hydro
