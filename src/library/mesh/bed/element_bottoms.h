// One bottom level for each triangle, such that the wet triangles around a point always touch each other.
#pragma once

#include <span>

#include "library/mesh/mesh.h"

namespace quirval {

/// Sets `zfe` to the highest `zf` of each triangle, then fills valleys until the triangles around each point have only
/// one. Stops, asking for a finer mesh, at a point that has more than two.
void topogr(std::span<double> zfe, std::span<const double> zf, const FeMesh& mesh);

}  // namespace quirval
