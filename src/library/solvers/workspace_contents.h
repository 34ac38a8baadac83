// The inside of a `SolverWorkspace`.
#pragma once

#include <map>

#include "library/solvers/direct/direct_solver.h"
#include "library/solvers/precond/ldu_factors.h"
#include "library/solvers/precond/vertical.h"
#include "library/solvers/product/system_operator.h"
#include "library/solvers/work_blocks.h"
#include "library/solvers/workspace.h"

namespace quirval {

struct SolverWorkspace::Contents {
  WorkBlocks work;
  SystemOperator matrix;
  LduFactors factors;
  VerticalSystems verticals;
  DirectSolver direct;
  /// For each equation, the calls in a row whose method ended above its initial residual.
  std::map<const SolverOptions*, int> diverging_solves;
};

}  // namespace quirval
