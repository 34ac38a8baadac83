// The boundary elements: which element holds each, and in what order they follow one another.
#pragma once

#include <span>

#include "library/mesh/boundary_type.h"
#include "library/mesh/mesh.h"

namespace quirval {

/// Stops unless every point of the base belongs to an element.
void check_points_used(const FeMesh& mesh);

/// Makes room for `nelbor`, `nulone` and `iklbor`.
void allocate_boundary_elements(FeMesh& mesh);

/// Fills them and `kp1bor` for triangles, and marks the liquid sides in `ifabor`. Stops, naming the point, unless
/// `nbor` lists exactly the points that each start one side without a neighbour.
void elebd(FeMesh& mesh, std::span<const BoundaryType> lihbor);

/// Fills them for tetrahedra, with the faces of the hull in the order of the elements.
void elebd31(FeMesh& mesh);

}  // namespace quirval
