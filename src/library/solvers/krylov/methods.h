// The iterative methods.
#pragma once

#include "library/objects/block.h"
#include "library/solvers/precond/ldu_factors.h"
#include "library/solvers/precond/vertical.h"
#include "library/solvers/product/system_operator.h"
#include "library/solvers/solve.h"
#include "library/solvers/work_blocks.h"

namespace quirval {

/// A system A·X = B that is already scaled, with what a method needs to solve it. At most one of `factors` and
/// `verticals` is set; it is the preconditioner C.
struct KrylovProblem {
  Block& x;  ///< the initial guess, then the last iterate
  Block& b;  ///< a preconditioned method may overwrite it
  const SystemOperator& a;
  const LduFactors* factors = nullptr;
  VerticalSystems* verticals = nullptr;
  const SolverOptions& options;
  bool info = false;
  const FeMesh& mesh;
  WorkBlocks& work;

  Block& new_vector() const { return work.take(x); }
  bool preconditioned() const { return factors != nullptr || verticals != nullptr; }

  /// U·V over the whole domain.
  double dot(const Block& u, const Block& v) const;
  /// R = A·X − B. Returns R·R.
  double residual(Block& r) const;
  /// R = R + c·V. Returns R·R.
  double update_residual(Block& r, double c, const Block& v) const;
  /// Z = C⁻¹·V, averaged at the interfaces. Z may be V.
  void precondition(Block& z, const Block& v) const;
};

SolveReport gracjg(const KrylovProblem& problem);  ///< conjugate gradient
SolveReport rescjg(const KrylovProblem& problem);  ///< conjugate residual
SolveReport equnor(const KrylovProblem& problem);  ///< conjugate gradient on AᵀA·X = AᵀB: minimises the residual
SolveReport errmin(const KrylovProblem& problem);  ///< conjugate gradient on AAᵀ·Y = B: minimises the error
SolveReport cgsqua(const KrylovProblem& problem);  ///< conjugate gradient squared; it ignores C
SolveReport cgstab(const KrylovProblem& problem);  ///< its stabilised form; it uses C only if that is Crout's
SolveReport gmres(const KrylovProblem& problem);   ///< restarted, on L⁻¹·A·U⁻¹

}  // namespace quirval
