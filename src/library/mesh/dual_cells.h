// The geometry of the finite-volume cells.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval {

/// The cells of a mesh of triangles whose segments and areas are known. Warns once if the middle of some interface lies
/// in neither of its triangles; stops at an interface of no length.
DualCells build_dual_cells(const FeMesh& mesh);

}  // namespace quirval
