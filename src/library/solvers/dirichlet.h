// Prescribed values in a linear system.
#pragma once

#include <span>

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/condition_kind.h"
#include "library/solvers/workspace.h"

namespace quirval {

struct FeMesh;

/// The values imposed on one unknown: those whose kind is `dirichlet`.
struct PrescribedValues {
  /// One for each boundary point; or, for a single matrix, one for each point, in the discretisation of B.
  const Vector& values;
  /// At least one for each value.
  std::span<const ConditionKind> kinds;
};

/// Changes A·X = B so that its solution takes the prescribed values, and puts them in `x`. The rows and columns of
/// these points keep only their diagonal term, so a symmetric matrix stays symmetric.
///
/// A `point_mask` that is not empty multiplies X, B and the off-diagonal terms, which imposes 0 where it is 0.
void dirich(Vector& x, Matrix& a, Vector& b, const PrescribedValues& prescribed, const FeMesh& mesh,
            SolverWorkspace& workspace, std::span<const double> point_mask = {});

/// The same for 2 or 3 coupled unknowns, with one `PrescribedValues` for each. The members of `a` outside its diagonal
/// must not be stored as symmetric.
void dirich(Block& x, MatrixBlock& a, Block& b, std::span<const PrescribedValues> prescribed, const FeMesh& mesh,
            SolverWorkspace& workspace, std::span<const double> point_mask = {});

}  // namespace quirval
