// The inside of a `SolverWorkspace`.
#pragma once

#include <map>
#include <utility>

#include "library/solvers/direct/direct_solver.h"
#include "library/solvers/precond/ldu_factors.h"
#include "library/solvers/precond/vertical.h"
#include "library/solvers/product/system_operator.h"
#include "library/solvers/work_blocks.h"
#include "library/solvers/workspace.h"

namespace quirval {

/// Calls in a row that ended on the iteration limit, each above the one before, and the precisions of the first and
/// the last of them.
struct GrowingShortfall {
  int calls = 0;
  double first = 0.0;
  double last = 0.0;
};

struct SolverWorkspace::Contents {
  WorkBlocks work;
  SystemOperator matrix;
  LduFactors factors;
  VerticalSystems verticals;
  DirectSolver direct;
  /// For each equation, the calls in a row whose method ended above its initial residual.
  std::map<const SolverOptions*, int> diverging_solves;
  /// For each unknown of each equation, the calls in a row that reached the iteration limit, each leaving more residual
  /// than the last. Several unknowns may share one equation's options, as the tracers do, and each has its own record:
  /// their calls alternate, and their residuals differ by nature, not by growth.
  std::map<std::pair<const SolverOptions*, const Vector*>, GrowingShortfall> growing_shortfalls;
};

}  // namespace quirval
