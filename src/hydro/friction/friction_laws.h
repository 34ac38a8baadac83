// The laws that give the friction coefficient CF: the stress on the bottom or on a wall is ρ CF |u| u / 2.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

#include "hydro/setup/cube_roots.h"
#include "library/friction_law.h"

namespace quirval::hydro {

inline constexpr double water_viscosity = 1e-6;  ///< m²/s

/// The wall laws hold at this share of the height of the triangle that stands on the wall.
inline constexpr double wall_distance_share = 0.33;

/// One value for each point. A law reads only those that it needs.
struct FrictionInputs {
  std::span<const double> roughness = {};  ///< the coefficient of the law
  std::span<const double> distance = {};   ///< to the wall, m
  std::span<const double> depth = {};      ///< m
  std::span<const double> speed = {};      ///< m/s
  std::span<const double> ndef = {};       ///< Manning coefficient of water that is shallower than its roughness
  double gravity = 9.81;                   ///< m/s²
  CubeRoots* cube_roots = nullptr;         ///< if given, the roots of `depth`, kept by point
};

/// Sets `cf` at the points from `first` up to `end`, excluded. An unknown law stops the run.
void friction_law_coefficient(std::span<double> cf, int first, int end, FrictionLaw law, const FrictionInputs& in);

/// As `friction_law_coefficient`, with one law for each point.
void friction_by_zones(std::span<double> cf, std::span<const FrictionLaw> laws, const FrictionInputs& in);

}  // namespace quirval::hydro
