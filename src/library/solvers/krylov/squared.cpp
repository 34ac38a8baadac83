// The conjugate gradient squared (Sonneveld, 1989) and its stabilised form (van der Vorst, 1992).
#include "library/objects/vector_ops.h"
#include "library/solvers/krylov/methods.h"
#include "library/solvers/krylov/monitor.h"

namespace quirval {

// R is A·X − B here, so X and R move by −α times V and A·V. The count rises before the tests, so
// one iteration runs even when the limit is 0, and convergence in the last one allowed is still a
// success.
SolveReport cgsqua(const KrylovProblem& problem) {
  Monitor monitor(problem.options, problem.info, problem.dot(problem.b, problem.b));
  Block& r = problem.new_vector();
  if (monitor.solved_at_start(problem.residual(r))) return monitor.success();

  Block& shadow = problem.new_vector();
  Block& p = problem.new_vector();
  Block& u = problem.new_vector();
  Block& v = problem.new_vector();
  Block& av = problem.new_vector();
  for (Block* copy : {&shadow, &p, &u}) os<"X=Y">({.x = *copy, .y = r});

  for (double rho = problem.dot(r, shadow);;) {
    monitor.next_iteration();
    problem.a.matrbl(v, p);
    const double alpha = problem.dot(u, shadow) / problem.dot(v, shadow);
    // V = U + Q, with Q = U − α·A·P.
    os<"X=CX">({.x = v, .c = -alpha});
    // V holds −α·A·P, so adding 2·U gives U + (U − α·A·P).
    os<"X=X+CY">({.x = v, .y = u, .c = 2.0});
    os<"X=X+CY">({.x = problem.x, .y = v, .c = -alpha});
    problem.a.matrbl(av, v);
    if (monitor.converged(problem.update_residual(r, -alpha, av))) return monitor.success();
    if (monitor.at_limit()) return monitor.failure();

    const double previous_rho = rho;
    rho = problem.dot(r, shadow);
    const double beta = rho / previous_rho;
    Block& q = v;
    // V − U gives Q back in V's place, so U must still be the old one; it is renewed last. The
    // next two steps make P = R + 2β·Q + β²·P.
    os<"X=X-Y">({.x = q, .y = u});
    os<"X=Y+CZ">({.x = p, .y = r, .z = p, .c = beta * beta});
    os<"X=X+CY">({.x = p, .y = q, .c = 2.0 * beta});
    os<"X=Y+CZ">({.x = u, .y = r, .z = q, .c = beta});
  }
}

SolveReport cgstab(const KrylovProblem& problem) {
  const SolverOptions& options = problem.options;
  Monitor monitor(options, problem.info, problem.dot(problem.b, problem.b));
  // The reference is at least 1, so a `zero_threshold` of 1 does not act. With 2 and B·B = 3, 4 >
  // 3 sets X to zero and no residual is measured.
  if (options.zero_threshold * options.zero_threshold > monitor.reference()) {
    os<"X=0">({.x = problem.x});
    return monitor.success();
  }
  Block& r = problem.new_vector();
  if (monitor.solved_at_start(problem.residual(r))) return monitor.success();

  const bool preconditioned = includes(options.precond_code, Preconditioning::crout);
  const auto apply_operator = [&](Block& result, const Block& operand) {
    problem.a.matrbl(result, operand);
    if (preconditioned) problem.precondition(result, result);
  };
  // From here on R = C⁻¹·(B − A·X), and the stop test sees that.
  os<"X=CX">({.x = r, .c = -1.0});
  if (preconditioned) problem.precondition(r, r);

  Block& shadow = problem.new_vector();
  Block& p = problem.new_vector();
  Block& v = problem.new_vector();
  Block& t = problem.new_vector();
  os<"X=Y">({.x = shadow, .y = r});
  os<"X=0">({.x = p});
  os<"X=0">({.x = v});

  // With P = V = 0 these ones make the first β equal to ρ and the first P equal to R.
  double rho = 1.0;
  double alpha = 1.0;
  double omega = 1.0;
  do {
    monitor.next_iteration();
    const double previous_rho = rho;
    rho = problem.dot(r, shadow);
    const double beta = (rho / previous_rho) * (alpha / omega);
    os<"X=Y+CZ">({.x = p, .y = r, .z = p, .c = beta});
    // P = R + β·(P − ω·V) needs V and ω of the previous iteration, so this comes before
    // `apply_operator` renews V.
    os<"X=X+CY">({.x = p, .y = v, .c = -beta * omega});
    apply_operator(v, p);
    alpha = rho / problem.dot(shadow, v);

    // S takes over the storage of R. X must therefore receive ω·S before `update_residual` turns
    // it into R = S − ω·T.
    Block& s = r;
    os<"X=X+CY">({.x = s, .y = v, .c = -alpha});
    apply_operator(t, s);
    const double tt = problem.dot(t, t);
    omega = tt == 0.0 ? 0.0 : problem.dot(t, s) / tt;  // T = 0 when the half step has solved the system
    os<"X=X+CY">({.x = problem.x, .y = p, .c = alpha});
    os<"X=X+CY">({.x = problem.x, .y = s, .c = omega});
    if (monitor.converged(problem.update_residual(r, -omega, t))) return monitor.success();
  } while (!monitor.at_limit());
  return monitor.failure();
}

}  // namespace quirval
