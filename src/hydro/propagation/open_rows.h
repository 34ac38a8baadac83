// The rows of the momentum mass that take a lumped form, where water crosses the boundary at a free velocity.
#pragma once

#include "hydro/setup/flow_state.h"
#include "library/objects/matrix.h"

namespace quirval {
struct FeMesh;
}

namespace quirval::hydro {

/// At a liquid point whose velocity is not prescribed nothing but its own momentum row holds the velocity. With the
/// consistent mass that row takes the velocity from the neighbours' too, and where water enters, as a tide does
/// through a level, the velocity there grows by some 5 % a step and along the boundary. These rows of `mass` take
/// their sums on the diagonal, as the wave-equation treatment does everywhere; the other rows keep their consistent
/// mass. A quadratic mass, which has no lumped form, is left whole. `row_sums` and `kept` are work vectors; `mass`
/// becomes non-symmetric when a row changes.
void lump_open_rows(Matrix& mass, const ConditionKinds& kinds, Vector& row_sums, Vector& kept, const FeMesh& mesh);

}  // namespace quirval::hydro
