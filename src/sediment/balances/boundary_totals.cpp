/*
 * Assigns the fluxes of the boundary points to liquid boundaries, then sums each total over the
 * processors, so that `sum` is already global when it is formed.
 */
#include "sediment/balances/boundary_totals.h"

#include "frame/parallel.h"

namespace quirval::sediment {

BoundaryTotals boundary_totals(std::span<const Vector> fluxes, const BoundaryValues& boundary,
                               const MeshBoundary* contour) {
  BoundaryTotals totals = {.of_boundary = std::vector(boundary.liquid_boundary_count, 0.0)};
  for (const Vector& flux : fluxes)
    for (int k = 0; k < std::ssize(boundary.numliq); ++k) {
      int liquid = boundary.numliq[k];
      // Where both neighbours of the wall point are liquid, the previous one wins, as the loop
      // reaches it last.
      if (liquid == no_liquid_boundary && contour != nullptr && flux[k] != 0.0)
        for (const int beside : {contour->next(k), contour->previous(k)})
          if (boundary.numliq[beside] != no_liquid_boundary) liquid = boundary.numliq[beside];
      if (liquid != no_liquid_boundary) totals.of_boundary[liquid] += flux[k];
    }
  for (double& total : totals.of_boundary) {
    total = global_sum(total);
    totals.sum += total;
  }
  return totals;
}

}  // namespace quirval::sediment
