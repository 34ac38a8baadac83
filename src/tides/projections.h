// From the plane coordinates of a mesh back to longitudes and latitudes.
#pragma once

#include <span>
#include <vector>

#include "frame/numerics/mercator.h"
#include "tides/tide_settings.h"

namespace quirval::tides {

/// Degrees east and north.
struct LonLat {
  double longitude = 0.0, latitude = 0.0;
};

struct CoordinateSystem {
  GeoSystem kind = GeoSystem::not_given;
  int zone = -1;                 ///< UTM or Lambert zone; −1 if the user gave none
  GeographicOrigin origin = {};  ///< of the Mercator projection
};

/// The WGS84 position of every point. Stops at a system or a zone that is missing or unknown, and at a point that lies
/// outside the projection.
std::vector<LonLat> tpxo_to_lonlat(std::span<const double> x, std::span<const double> y,
                                   const CoordinateSystem& system);

}  // namespace quirval::tides
