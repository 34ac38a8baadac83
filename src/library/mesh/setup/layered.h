// Prisms, and tetrahedra cut from prisms, over a base of triangles. `base` is that base with its topology complete.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval {

/// Fills `ikle` with one prism over each triangle in each layer: the bottom vertices, then those above them.
void cpikle2(FeMesh& mesh, const IntVector& triangles);

/// Fills `ikle` with three tetrahedra for each prism. Each upright face is cut from the bottom of its vertex of higher
/// number to the top of the other, so that neighbours agree.
void cpikle3(FeMesh& mesh, const IntVector& triangles);

/// The triangles of the base, with their `nbor`.
FeMesh base_of(const FeMesh& mesh);

/// The lateral boundary: quadrilaterals of prisms, triangles of tetrahedra. Both turn counter-clockwise seen from
/// outside.
void eleb3d(FeMesh& mesh, const FeMesh& base);
void eleb3dt(FeMesh& mesh, const FeMesh& base);

/// The horizontal segments plane by plane, the vertical ones layer by layer, then the diagonals of the upright faces:
/// both for prisms, one for tetrahedra. Vertical segments and diagonals run upwards.
MeshSegments stoseg41(const FeMesh& mesh, const FeMesh& base);
MeshSegments stoseg51(const FeMesh& mesh, const FeMesh& base);

}  // namespace quirval
