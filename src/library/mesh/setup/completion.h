// The last stage of a mesh: everything that follows from its connectivity, coordinates and boundary numbering.
#pragma once

#include <span>

#include "library/mesh/boundary_type.h"
#include "library/mesh/mesh.h"
#include "library/mesh/mesh_hooks.h"

namespace quirval {

struct CompletionOptions {
  int lvmac = 1;                 ///< the vector length that the user gives for the machine
  double origin_latitude = 0.0;  ///< of y = 0 on a spherical mesh, degrees
  LatitudeHook corlat = keep_latitudes;
};

/// Completes a mesh whose `nbor` has been read. `lihbor` has one type for each boundary point of the base: a side with
/// a wall at either end is solid. Stops if the mesh is faulty or its boundary numbering does not fit it.
void inixor(FeMesh& mesh, std::span<const BoundaryType> lihbor, const CompletionOptions& options = {});

}  // namespace quirval
