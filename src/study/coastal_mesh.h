// The mesh hooks of the coastal study: geometries in degrees, and a friction that follows the depth.
#pragma once

#include "library/mesh/mesh_hooks.h"

namespace quirval {

/// The study's Mercator projection. Its constants hold π as 3.141592654, and its files rely on that.
struct CoastalProjection {
  static constexpr double earth_radius = 6378000.0;                        ///< m
  static constexpr double metres_per_degree = 111317.09970673334;          ///< along the equator
  static constexpr double half_radians_per_degree = 0.008726646261111111;  ///< π / 360
  static constexpr double origin_ordinate = 0.9618194200428437;            ///< ln tan(45° + φ/2) at φ = 48.1666°
};

/// `corrxy` projects longitudes and latitudes in degrees, and stops at a latitude that is not between the poles.
/// `strche` gives a coefficient of 65 down to the level −40 m, rising to 90 at −65 m and below.
MeshHooks coastal_mesh_hooks();

/// The inverse of `corrxy`: from metres back to longitudes and latitudes.
void coastal_degrees(std::span<double> x, std::span<double> y);

}  // namespace quirval
