// Interface completion: every copy of a point or segment that subdomains share takes one value, combined from all.
// On a mesh that is not split, every routine here returns at once.
#pragma once

#include <initializer_list>
#include <span>

#include "library/mesh/mesh.h"
#include "library/objects/block.h"

namespace quirval {

/// How the copies are combined. On a tie, and with not-a-number, the local value stays.
enum class InterfaceMode { largest_magnitude = 1, sum = 2, maximum = 3, minimum = 4 };

/// One to three arrays that travel in the same message.
using InterfaceFields = std::initializer_list<std::span<double>>;

/// Completes the points of all planes and, for a quadratic vector, the middles of the sides.
void parcom(Vector& x, InterfaceMode mode, const FeMesh& mesh);
/// The same for a block of one to three vectors.
void parcom(Block& x, InterfaceMode mode, const FeMesh& mesh);

/// Completes one value for each boundary point. Uses the mesh's work vector `t`.
void parcom_boundary(std::span<double> values, InterfaceMode mode, const FeMesh& mesh);

/// Completes arrays that hold `nplan` planes of the points of the base.
void parcom_nodes(InterfaceFields fields, InterfaceMode mode, const FeMesh& mesh, int nplan = 1);

/// What an array of segment values holds: the sides of each plane, the verticals of each layer, and then, if
/// `diagonals` is a prism or a cut tetrahedron, the diagonals of that element's lateral faces.
struct SegmentLayout {
  int nplan = 1;
  Discretisation diagonals = Discretisation::none;
};

/// Completes arrays of segment values.
void parcom2_seg(InterfaceFields fields, InterfaceMode mode, const FeMesh& mesh, const SegmentLayout& layout = {});

}  // namespace quirval
