// Attaches points given by their coordinates to the mesh.
#pragma once

#include <span>
#include <vector>

#include "library/mesh/mesh.h"

namespace quirval {

/// For each point, the nearest vertex of the triangles that hold it, which is reported in the listing. A point outside
/// the mesh stops the run; in a subdomain it gets `no_point` instead, and all points must lie on vertices.
std::vector<int> proxim(std::span<const double> x, std::span<const double> y, const FeMesh& mesh);

}  // namespace quirval
