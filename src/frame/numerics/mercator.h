// The Mercator projection of a mesh given in longitudes and latitudes.
#pragma once

#include <span>

namespace quirval {

/// What the coordinates of a mesh on the sphere are.
enum class SpatialProjection { cartesian = 1, mercator = 2, latitude_longitude = 3 };

/// The point that the projection puts at (0, 0), in degrees.
struct GeographicOrigin {
  double latitude = 0.0;
  double longitude = 0.0;
};

/// The radius of the sphere that the mesh, the latitudes of its points and its conversions back to longitudes and
/// latitudes all take, m.
inline constexpr double mercator_earth_radius = 6370000.0;

/// Turns longitudes and latitudes in radians into metres: x = R (λ − λ0), y = R ln(tan(π/4 + φ/2) / tan(π/4 + φ0/2)).
/// Stops if a latitude is not strictly between the poles.
void project_mercator(std::span<double> x, std::span<double> y, const GeographicOrigin& origin);

}  // namespace quirval
