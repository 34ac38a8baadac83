// The Exner equation by finite elements, solved along the segments so that no point loses more than it holds.
#pragma once

#include <span>
#include <vector>

#include "library/advection/edges/positive_depths.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

class FiniteElementExner {
 public:
  /// The mesh outlives this.
  explicit FiniteElementExner(const FeMesh& mesh);

  /// Writes the boundary fluxes of a class and its evolution, in grains without their pores, m. `erodible` is the
  /// volume of its grains in the active layer over the area, m.
  void bedload_solvs_fe(int grain, const Vector& erodible, std::span<const ConditionKind> limtec,
                        const SedimentSettings& settings, SedimentState& state);

 private:
  /// (element, k): what leaves each vertex, m³/s, in the work array of the mesh.
  const Vector& element_fluxes(const SolidDischarge& discharge, const DryMasks& masks) const;

  const FeMesh& mesh_;
  PositiveDepths solver_;
  std::vector<double> flodel_, flulim_;  ///< [segment]: discharge, m³/s, and the share of it that passes
  std::vector<ConditionKind> kinds_;     ///< [boundary point]: free where the solid discharge is prescribed
  std::vector<double> prescribed_;       ///< [boundary point]: the erodible volume that it must end with, m
};

}  // namespace quirval::sediment
