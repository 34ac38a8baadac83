// What is attached to each point: one of its elements and, for the frontal product, its neighbours.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval {

/// For each point, the element in which the vertex that follows it has the highest number. The choice does not depend
/// on the order of the elements, so that subdomains agree on it.
IntVector make_eltcar(const FeMesh& mesh);

/// Stops unless the matrices are stored by segment and the points are numbered by increasing count of neighbours.
FrontalTables fropro(const FeMesh& mesh);

}  // namespace quirval
