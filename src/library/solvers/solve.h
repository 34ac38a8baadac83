// The solution of linear systems A·X = B.
#pragma once

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/solver_options.h"
#include "library/solvers/workspace.h"

namespace quirval {

struct FeMesh;

/// The auxiliary matrix of `solve`, which is only read. Its shape says how a block system is preconditioned under the
/// codes 7 and 11: with a block, each unknown has the factors of its own diagonal member; otherwise those of A11 serve
/// all. Under the code 13 it holds the factors. Callers that need neither leave it out.
struct Auxiliary {
  Auxiliary() = default;
  Auxiliary(const Matrix& one) : matrix(&one) {}
  Auxiliary(const MatrixBlock& several) : block(&several) {}

  const Matrix* matrix = nullptr;
  const MatrixBlock* block = nullptr;
};

inline constexpr int diverging_solves_limit = 3;

struct SolveReport {
  int iterations = 0;
  double precision = 0.0;        ///< the last residual norm over max(1, ‖B‖); 0 for the direct solver
  double start_precision = 0.0;  ///< the same for the better of the initial guess and X = 0
  bool converged = true;

  /// The method gave up with an iterate worse than where it started, and worse than X = 0.
  bool diverged() const { return !converged && precision > start_precision; }
};

/// Solves A·X = B, starting from the values in `x`. `a` and `b` are left preconditioned: rebuild them before another
/// use. With `info` the iteration count goes to the listing.
///
/// A method that reaches its iteration limit says so and returns its last iterate. A residual that is not finite, or
/// a zero pivot of the direct solver, stops the run, and so does an equation (one `options` record) whose method has
/// ended above its initial residual in `diverging_solves_limit` calls in a row: its iterates are then worthless.
SolveReport solve(Vector& x, Matrix& a, Vector& b, const SolverOptions& options, bool info, const FeMesh& mesh,
                  SolverWorkspace& workspace, Auxiliary aux = {});

/// The same for 1, 2 or 3 coupled unknowns. `a` holds its 1, 4 or 9 members row by row.
SolveReport solve(Block& x, MatrixBlock& a, Block& b, const SolverOptions& options, bool info, const FeMesh& mesh,
                  SolverWorkspace& workspace, Auxiliary aux = {});

}  // namespace quirval
