// The inside of a `SolverWorkspace`.
#pragma once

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
};

}  // namespace quirval
