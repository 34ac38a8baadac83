// Scattered values brought to the points of a mesh.
#pragma once

#include <span>

#include "library/mesh/mesh.h"

namespace quirval {

struct Sounding {
  double x = 0.0, y = 0.0, z = 0.0;
};

/// What a point gets when no sounding serves it.
inline constexpr double no_sounding_level = -1e6;

/// The points that no sounding serves.
struct Unserved {
  int count = 0;
  int first = no_point;
};

/// Each point takes the nearest sounding of each quadrant around it (the last one on a tie), drops those behind the
/// boundary or closer to it than `minimum_distance`, and weights the rest by 1/d². A point left with none gets
/// `no_sounding_level`.
Unserved quadrant_interpolation(std::span<double> values, std::span<const Sounding> soundings, const FeMesh& mesh,
                                double minimum_distance = 0.0);

}  // namespace quirval
