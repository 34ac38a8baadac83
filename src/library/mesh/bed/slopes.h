// How much larger a sloping bed is than its plan.
#pragma once

#include <span>

#include "library/mesh/mesh.h"

namespace quirval {

/// For each triangle, 1 / cos of the slope angle of the elevation `z`: √(1 + |∇z|²). Makes `factor` one per element.
void slopes(Vector& factor, std::span<const double> z, const FeMesh& mesh);

}  // namespace quirval
