// The boundary conditions of one advected quantity.
#pragma once

#include <vector>

#include "library/mesh/boundary_type.h"
#include "library/objects/vector.h"
#include "library/solvers/condition_kind.h"

namespace quirval {

/// What the user prescribes, at each boundary point of the tracer's discretisation.
struct TracerBoundaryValues {
  std::vector<BoundaryType> litbor = {};
  Vector tbor = {};   ///< the prescribed value; with Thompson boundaries a second column keeps an earlier one
  Vector atbor = {};  ///< the diffusive flux through a wall is atbor · T + btbor
  Vector btbor = {};
};

/// 1 on the boundary segments of each kind and 0 elsewhere, times the mask of the segment's element.
struct TracerMasks {
  Vector prescribed = {};
  Vector free = {};
  Vector wall = {};
  Vector replaced = {};
  Vector not_wall = {};
};

/// What `diffin` makes of the types, given the direction of the flow. All tracers of a module share it.
struct TracerConditions {
  std::vector<ConditionKind> limtra = {};
  TracerMasks masktr = {};
};

}  // namespace quirval
