// The segments of triangles, and the extra points and segments of the richer ones.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval {

/// Tables with room for all the segments of the mesh's richest discretisation.
MeshSegments allocate_segments(const FeMesh& mesh);

/// Numbers the sides: the boundary first, then the others as the elements meet them.
MeshSegments stoseg(const FeMesh& mesh);

/// Adds the centres or the middles of the sides to `ikle`, and the middles to the boundary tables.
void comp_ikle(FeMesh& mesh);

/// Numbers the segments that end at those points, after the sides.
void comp_seg(FeMesh& mesh);

/// Turns the sides that a subdomain shares into segments, in an order on which both neighbours agree.
void comp_nh_com_seg(FeMesh& mesh);

/// Gives the weight 1/2 to the middles of the sides that a subdomain shares.
void half_at_interface_sides(FeMesh& mesh);

}  // namespace quirval
