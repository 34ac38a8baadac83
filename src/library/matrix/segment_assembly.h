// Sums the off-diagonal terms of element matrices into storage by segment.
#pragma once

#include <span>

#include "library/mesh/mesh.h"
#include "library/objects/matrix.h"

namespace quirval {

/// The local segments of a boundary triangle of a tetrahedral mesh.
inline constexpr std::array<LocalPair, 3> boundary_triangle_segments{{{0, 1}, {0, 2}, {2, 1}}};

/// Gives `target` the discretisations of `source`, which is stored by element, and its off-diagonal terms, each times
/// its element's value of `mask` unless that is empty. `segments` are those of the elements of `source`. The diagonal
/// is not touched.
void assex3(Matrix& target, const Matrix& source, const MeshSegments& segments, std::span<const double> mask,
            const FeMesh& mesh);

}  // namespace quirval
