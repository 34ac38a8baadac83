// The mesh of a MOREVAN file, as plain arrays.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "frame/morevan/reader.h"
#include "frame/numerics/mercator.h"

namespace quirval {

/// Reads the header, prints its title and sizes, and sets `nptir`. Refuses fewer than 3 points, and a subdomain in one
/// process.
const MorevanHeader& readgeo1(MorevanReader& reader);

struct FileConnectivity {
  std::vector<int> ikles;  ///< the `ndp` points of each element in turn, from 0, all checked to exist
  std::vector<int> ipobo;  ///< as stored: each point's boundary number from 1, or 0 inside; all 1 in a subdomain
  int npbound = 0;         ///< boundary points
};

FileConnectivity read_connectivity(MorevanReader& reader);

/// Changes coordinates in place.
using CoordinateHook = std::function<void(std::span<double> x, std::span<double> y)>;

struct CoordinateOptions {
  CoordinateHook corrxy = {};  ///< applied first, if there is one
  SpatialProjection projection = SpatialProjection::cartesian;
  GeographicOrigin origin = {};  ///< used for `latitude_longitude` only
  bool with_z = false;           ///< a third record follows, as for tetrahedra
};

struct FileCoordinates {
  std::vector<double> x, y, z;
  std::vector<int> knolg;        ///< of a subdomain: each point's number in the whole mesh, from 0
  SpatialProjection projection;  ///< of `x` and `y`: `latitude_longitude` has become `mercator`
};

/// Reads the coordinates, applies the hook, and turns longitudes and latitudes in radians into Mercator metres.
FileCoordinates readgeo3(MorevanReader& reader, const CoordinateOptions& options = {});

}  // namespace quirval
