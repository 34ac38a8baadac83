// The Exner equation by finite volumes: a balance of the discharge over the cell around each point.
#pragma once

#include <span>
#include <vector>

#include "library/solvers/condition_kind.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Treats one class at a time. No grain crosses a segment that has a dry end.
class FiniteVolumeExner {
 public:
  /// The mesh has its dual cells, and outlives this.
  explicit FiniteVolumeExner(const FeMesh& mesh);

  /// Finds the points that may lose more than their active layer holds, and reduces their discharge if need be.
  /// `erodible` is the volume of the class's grains in that layer over the area, m.
  void bedload_nerbed_vf(SolidDischarge& discharge, const Vector& erodible, std::span<const ConditionKind> limtec,
                         const SedimentState& state);

  /// Then writes the boundary fluxes of the class and its evolution, in grains without their pores, m.
  void bedload_solvs_vf(int grain, std::span<const ConditionKind> limtec, double one_minus_porosity,
                        SedimentState& state);

 private:
  const FeMesh& mesh_;
  Vector largest_outflow_, upwind_outflow_, net_outflow_;  ///< m³/s
  std::vector<char> breach_;  ///< [point]: it may run out of grains, so what leaves it is taken upwind
};

}  // namespace quirval::sediment
