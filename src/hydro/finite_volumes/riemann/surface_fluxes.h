// The centred fluxes of Zokagoa and of Tchamen, which write the pressure with the free surface.
//
// Each side gets the pressure less that of its own cell at rest, which would cancel round the cell. So nothing depends
// on the datum, and a face between two dry cells may be left out.
#pragma once

#include "hydro/finite_volumes/normal_frame.h"

namespace quirval::hydro {

inline constexpr double zokagoa_dry_depth = 1e-3F;

/// At a shore both sides stand on the higher bottom; otherwise a dry bank would give water that it does not have.
inline SidePair shoreline_sides(const SideState& left, const SideState& right) {
  const bool shore = std::min(left.h, right.h) < std::abs(right.z - left.z);
  return shore ? hydrostatic_depths(left, right) : SidePair{left, right};
}

inline double surface_jump(const SideState& left, const SideState& right) {
  return (right.h - left.h) + (right.z - left.z);
}

/// The mean of the two advective fluxes, less `dissipation` times the jumps of surface and discharge.
inline NormalFlux centred_advection(const SideState& left, const SideState& right, double dissipation) {
  const NormalFlux jump{surface_jump(left, right), right.h * right.un - left.h * left.un,
                        right.h * right.ut - left.h * left.ut};
  return 0.5 * (physical_flux(left, 0.0) + physical_flux(right, 0.0)) + -dissipation * jump;
}

/// The centred mean passes water out of a dry cell beside one that flows away from it: a side no deeper than `dry`
/// gives none.
inline InterfaceFlux from_wet_sides(InterfaceFlux through, const SideState& left, const SideState& right, double dry) {
  double& mass = through.leaving.mass;
  if (left.h <= dry) mass = std::min(mass, 0.0);
  if (right.h <= dry) mass = std::max(mass, 0.0);
  through.entering.mass = mass;
  return through;
}

inline InterfaceFlux zz_segment_flux(const SideState& left_cell, const SideState& right_cell, double gravity) {
  const auto [left, right] = shoreline_sides(left_cell, right_cell);
  const double fastest = 0.5 * std::abs(left.un + right.un) + root_of_depth(0.5 * gravity * (left.h + right.h));
  const double jump = surface_jump(left, right), push = 0.5 * gravity * jump;
  return from_wet_sides(with_pressures(centred_advection(left, right, 0.25 * fastest), push * (left.h + 0.5 * jump),
                                       -push * (right.h - 0.5 * jump)),
                        left_cell, right_cell, zokagoa_dry_depth);
}

inline InterfaceFlux tch_segment_flux(const SideState& left_cell, const SideState& right_cell, double gravity) {
  const auto [left, right] = shoreline_sides(left_cell, right_cell);
  const double root_g = std::sqrt(gravity);
  const double fastest = std::max(std::abs(left.un) + root_g * left.root_h, std::abs(right.un) + root_g * right.root_h);
  const double push = 0.5 * gravity * surface_jump(left, right);
  return from_wet_sides(with_pressures(centred_advection(left, right, 0.5 * fastest), push * left.h, -push * right.h),
                        left_cell, right_cell, dry_depth);
}

}  // namespace quirval::hydro
