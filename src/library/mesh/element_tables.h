// Small operations on the connectivity and the numbering of a mesh.
#pragma once

#include <span>

#include "library/mesh/mesh.h"

namespace quirval {

/// Sets to 0 the mask of each triangle that has a vertex whose value is at most `threshold`. The others keep theirs.
void mask_by_threshold(std::span<double> mask, std::span<const double> values, double threshold, const FeMesh& mesh);

/// Copies the first three columns of `source`. The further rows of `destination` name the first point.
void copy_three_columns(IntVector& destination, const IntVector& source);

/// The number here of a point of the whole mesh, or `no_point` if it lies in another subdomain.
int local_node_number(int global_point, const FeMesh& mesh);

}  // namespace quirval
