// Smoothing of the bottom of the wave mesh. A run that the flow drives uses the bottom as it was read.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval::waves {

/// Filters `zf` with the mass matrix, if `smoothings` is positive, and reports it.
void odr_corfon(Vector& zf, int smoothings, const FeMesh& mesh);

}  // namespace quirval::waves
