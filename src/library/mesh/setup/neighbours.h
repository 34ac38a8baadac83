// The element across each side or face.
#pragma once

#include <span>

#include "library/mesh/mesh.h"

namespace quirval {

/// The `ifabor` of triangles or quadrilaterals, with `solid_side` wherever there is no neighbour, or `interface_side`
/// in a subdomain. Stops if more than two elements share a side.
IntVector voisin(const FeMesh& mesh);

/// The same for tetrahedra. In a subdomain, a face among the `boundary_triangles` (mesh points) is never an interface.
IntVector voisin31(const FeMesh& mesh, std::span<const std::array<int, 3>> boundary_triangles = {});

/// Counts and prints the sides of the triangles that have no neighbour, those cut by a partition included.
int segbor(const IntVector& ikles, int npoin);

}  // namespace quirval
