// What a study may adapt while a mesh and its friction are set up. The defaults change nothing.
#pragma once

#include <functional>
#include <span>

#include "frame/morevan/geometry.h"

namespace quirval {

using LatitudeHook = std::function<void(std::span<double> coslat, std::span<double> sinlat)>;
using FrictionHook = std::function<void(std::span<const double> zf, std::span<double> chestr)>;

/// The neutral bodies: they only say that they change nothing.
void keep_latitudes(std::span<double> coslat, std::span<double> sinlat);
void keep_friction(std::span<const double> zf, std::span<double> chestr);

struct MeshHooks {
  CoordinateHook corrxy = {};            ///< on the coordinates of every geometry file, as they are read
  LatitudeHook corlat = keep_latitudes;  ///< on the latitudes of a spherical mesh
  FrictionHook strche = keep_friction;   ///< on the flow's friction coefficient, each time that it has been set
};

}  // namespace quirval
