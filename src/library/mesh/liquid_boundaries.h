// The boundary cut into numbered stretches of wall and of open water. Users name open boundaries by these numbers.
#pragma once

#include <span>
#include <vector>

#include "library/mesh/boundary_file.h"
#include "library/mesh/mesh.h"

namespace quirval {

/// Boundary points from `first` to `last` along `kp1bor`. Where a wall meets a liquid stretch, both hold the liquid
/// point. A whole contour has the same first and last point, as has a single point: `length` tells them apart.
struct BoundaryStretch {
  int first = 0;
  int last = 0;
  int length = 0;  ///< points, each counted once
};

struct BoundaryNumbering {
  std::vector<BoundaryStretch> liquid;
  std::vector<BoundaryStretch> solid;
  std::vector<int> numliq;  ///< [boundary point]: its place in `liquid`, or `no_liquid_boundary`
};

inline constexpr int maxfro = 3000;  ///< most stretches of either sort

/// Walks each contour from its south-west corner, the most south-westerly contour first. A liquid stretch ends at a
/// wall, or where `lihbor` or `liubor` changes. Stops at a lone solid or liquid point.
BoundaryNumbering front2(const FeMesh& mesh, std::span<const BoundaryType> lihbor, std::span<const BoundaryType> liubor,
                         bool print = true);

}  // namespace quirval
