// The centred fluxes of Zokagoa and of Tchamen, which write the pressure with the free surface.
//
// Each side gets the pressure less that of its own cell at rest, which would cancel round the cell. So nothing depends
// on the datum, and a face between two dry cells may be left out.
#pragma once

#include "hydro/finite_volumes/normal_frame.h"

namespace quirval::hydro {

inline constexpr double zokagoa_dry_depth = 1e-3F;

/// A face at a shore: one side holds less water than the step in the bottom between them.
inline bool at_shore(const SideState& left, const SideState& right) {
  return std::min(left.h, right.h) < std::abs(right.z - left.z);
}

/// At a shore both sides stand on the higher bottom; otherwise a dry bank would give water that it does not have.
inline SidePair shoreline_sides(const SideState& left, const SideState& right) {
  return at_shore(left, right) ? hydrostatic_depths(left, right) : SidePair{left, right};
}

inline double surface_jump(const SideState& left, const SideState& right) {
  return (right.h - left.h) + (right.z - left.z);
}

/// The mean of the two advective fluxes, less `dissipation` times the jumps of surface and discharge. The jump of
/// the discharge, (hR − hL) ū + h̄ (uR − uL), is taken with the jump of the surface in place of that of the depth:
/// the water that the jump of the surface moves carries the mean velocity. On level ground the two are the same; on a
/// slope the jump of the depth lets the mass and the momentum part, so that the thin water of a front loses its mass
/// downhill and keeps its momentum, and runs up a dry bed many times faster than the water that feeds it.
inline NormalFlux centred_advection(const SideState& left, const SideState& right, double dissipation) {
  const double surface = surface_jump(left, right), depth = 0.5 * (left.h + right.h);
  const NormalFlux jump{surface, surface * 0.5 * (left.un + right.un) + depth * (right.un - left.un),
                        surface * 0.5 * (left.ut + right.ut) + depth * (right.ut - left.ut)};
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

/// The dissipation is a quarter of the fastest wave of the mean of the two sides. Where that mean hides how fast the
/// sides run, at a shore, beside a cell held dry, or where their own waves run more than twice as fast as the mean's,
/// as where thin water runs apart up and down a slope, it is half the fastest wave of either side, which keeps a face
/// from bringing in more than its sides hold. With the mean's, a thin front running up a dry bed gains speed without
/// bound from the half of its own momentum flux that the mean brings in through the face behind it, while the step in
/// front lets none out, and the time step falls towards zero.
inline InterfaceFlux zz_segment_flux(const SideState& left_cell, const SideState& right_cell, double gravity) {
  const bool shore = at_shore(left_cell, right_cell);
  const auto [left, right] = shore ? hydrostatic_depths(left_cell, right_cell) : SidePair{left_cell, right_cell};
  const auto fastest_of = [gravity](const SideState& side) { return std::abs(side.un) + std::sqrt(gravity * side.h); };
  const double of_mean = 0.5 * std::abs(left.un + right.un) + root_of_depth(0.5 * gravity * (left.h + right.h));
  const double of_sides = std::max(fastest_of(left), fastest_of(right));
  const bool front = shore || std::min(left_cell.h, right_cell.h) <= zokagoa_dry_depth;
  const double dissipation = front || of_sides > 2.0 * of_mean ? 0.5 * of_sides : 0.25 * of_mean;
  const double jump = surface_jump(left, right), push = 0.5 * gravity * jump;
  return from_wet_sides(with_pressures(centred_advection(left, right, dissipation), push * (left.h + 0.5 * jump),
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
