// The set-up of a subdomain: its local numbering, and what it shares with each neighbour.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval {

/// Fills `knogl` and gives the interface points their local numbers. `boundary_is_global` is for a calling program
/// that numbers `nbor` in the whole mesh.
void global_to_local_numbering(FeMesh& mesh, bool boundary_is_global = false);

/// Finds the neighbours that share points (higher ranks upwards, then lower ranks downwards) and those that share
/// sides, and fills `indpu` and `fac`. The shared sides have no segment numbers yet.
void parini(FeMesh& mesh);

}  // namespace quirval
