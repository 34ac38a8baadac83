// The boundary conditions of one advected quantity.
#pragma once

#include <span>
#include <vector>

#include "library/advection/options.h"
#include "library/mesh/boundary_type.h"
#include "library/objects/vector.h"
#include "library/solvers/condition_kind.h"

namespace quirval {

struct FeMesh;

/// What the user prescribes, at each boundary point of the tracer's discretisation.
struct TracerBoundaryValues {
  std::vector<BoundaryType> litbor = {};
  Vector tbor = {};   ///< the prescribed value; with Thompson boundaries a second column keeps an earlier one
  Vector atbor = {};  ///< the diffusive flux through a wall is atbor · T + btbor
  Vector btbor = {};
  /// Under the characteristics, 1 at the prescribed points that the water leaves: they take the value advected to
  /// them, as the free points do, and keep their own in `tbor` for when it enters again.
  std::vector<char> leaving = {};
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

/// The flow as the boundaries of a tracer see it.
struct BoundaryFlow {
  const Vector& u;
  const Vector& v;
  const Vector* maskel = nullptr;
  std::span<const int> thompson_points = {};  ///< boundary points whose values come from Thompson's method
};

/// Frees the prescribed points where the water leaves, and prescribes its `old_value` at the free ones where it enters.
/// Under the characteristics no point is left free: the free ones and the prescribed ones that the water leaves take
/// the value advected to them.
void diffin(TracerConditions& conditions, TracerBoundaryValues& boundary, const Vector& old_value,
            const BoundaryFlow& flow, AdvectionScheme scheme, const FeMesh& mesh);

/// Under the characteristics, gives the free points the value that has been `advected` to them.
void diffcl(TracerBoundaryValues& boundary, const Vector& advected, AdvectionScheme scheme, const FeMesh& mesh);

}  // namespace quirval
