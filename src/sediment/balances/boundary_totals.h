// Fluxes at the boundary points, gathered by liquid boundary.
#pragma once

#include <span>
#include <vector>

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

struct BoundaryTotals {
  std::vector<double> of_boundary;  ///< [liquid boundary]
  double sum = 0.0;
};

/// Adds up all the `fluxes`, over all processors. The points of walls do not count, except, given the `contour`, a wall
/// point beside a liquid boundary's end: the water that crosses there is that boundary's.
BoundaryTotals boundary_totals(std::span<const Vector> fluxes, const BoundaryValues& boundary,
                               const MeshBoundary* contour = nullptr);

}  // namespace quirval::sediment
