// The extreme values of a field over the whole domain.
#pragma once

#include "frame/numerics/extremes.h"
#include "library/mesh/mesh.h"

namespace quirval {

/// Over all processors, with the point's number in the whole mesh: the highest, if several processors hold the value.
Extreme global_maximum(const Vector& field, const FeMesh& mesh);
Extreme global_minimum(const Vector& field, const FeMesh& mesh);

}  // namespace quirval
