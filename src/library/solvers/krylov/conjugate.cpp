// The four methods that move X along conjugate directions D. All keep the residual R = A·X − B and its preconditioned
// form G, which is R itself when there is no preconditioner.
#include <cmath>

#include "frame/listing.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/krylov/methods.h"
#include "library/solvers/krylov/monitor.h"

namespace quirval {
namespace {

/// X = X + step·D, then D = G + β·D, in one pass.
void advance(Block& x, double step, Block& d, const Block& g, double beta) {
  for (int k = 0; k < x.size(); ++k) {
    double* __restrict iterate = x[k].data();
    double* __restrict direction = d[k].data();
    const double* gradient = g[k].data();
    for (int i = 0, count = x[k].size(); i < count; ++i) {
      iterate[i] += step * direction[i];
      direction[i] = gradient[i] + beta * direction[i];
    }
  }
}

/// The vectors and the loop that the four methods share.
struct Descent {
  Descent(const KrylovProblem& solved, double b_squared)
      : problem(solved),
        monitor(solved.options, solved.info, b_squared),
        d(solved.new_vector()),
        ad(solved.new_vector()),
        r(solved.new_vector()),
        g(solved.preconditioned() ? solved.new_vector() : r),
        rr(solved.residual(r)) {}

  explicit Descent(const KrylovProblem& solved) : Descent(solved, solved.dot(solved.b, solved.b)) {}

  /// Takes the first step along D, and one more for each call of `next_step`, which must renew D through `turn`, and
  /// AD = A·D. X lags one step behind R, so that it moves in the same pass as D.
  template <class NextStep>
  SolveReport run(double first_step, NextStep next_step) {
    step = first_step;
    bool converged = false;
    do {
      monitor.next_iteration();
      rr = problem.update_residual(r, step, ad);
      converged = monitor.converged(rr);
      if (!converged) step = next_step();
    } while (!converged && !monitor.at_limit());

    if (!std::isfinite(step)) monitor.measure(step);
    os<"X=X+CY">({.x = problem.x, .y = d, .c = step});
    return converged ? monitor.success() : monitor.failure();
  }

  /// D = gradient + β·D.
  void turn(const Block& gradient, double beta) { advance(problem.x, step, d, gradient, beta); }

  const KrylovProblem& problem;
  Monitor monitor;
  Block& d;
  Block& ad;
  Block& r;
  Block& g;
  double rr;  ///< R·R
  double step = 0.0;
};

/// Aᵀ·C⁻ᵀ·G, the gradient of the normal equations. B is free to hold the middle term.
void normal_gradient(const KrylovProblem& p, Block& gradient, const Block& g) {
  if (p.factors) p.factors->downup(p.b, g, Sense::transposed);
  p.a.matrbl(gradient, p.factors ? p.b : g, Sense::transposed);
}

}  // namespace

SolveReport gracjg(const KrylovProblem& p) {
  constexpr double negligible_norm = 1e-15;
  const double b_squared = p.dot(p.b, p.b);
  if (std::sqrt(b_squared) < negligible_norm) {
    os<"X=0">({.x = p.x});
    if (p.info)
      say({.fr = "GRACJG (IXOR) :  SOLUTION X=0 CAR NORME L2 DE B QUASI-NULLE:{G16.7}",
           .en = "GRACJG (IXOR) :  SOLUTION X=0 BECAUSE L2-NORM OF B VERY SMALL:{G16.7}"},
          std::sqrt(b_squared));
    return {};
  }

  Descent s(p, b_squared);
  if (s.monitor.solved_at_start(s.rr)) return s.monitor.success();
  const auto renew_gradient = [&] {
    if (!p.preconditioned()) return s.rr;
    p.precondition(s.g, s.r);
    return p.dot(s.r, s.g);
  };

  double rg = renew_gradient();
  os<"X=Y">({.x = s.d, .y = s.g});
  return s.run(-rg / p.a.product_and_energy(s.ad, s.d), [&] {
    const double previous_rg = rg;
    rg = renew_gradient();
    s.turn(s.g, rg / previous_rg);
    const double rd = p.preconditioned() ? p.dot(s.r, s.d) : s.rr;
    return -rd / p.a.product_and_energy(s.ad, s.d);
  });
}

SolveReport rescjg(const KrylovProblem& p) {
  Descent s(p);
  if (s.monitor.solved_at_start(s.rr)) return s.monitor.success();
  Block& ag = p.new_vector();
  Block& cad = p.preconditioned() ? p.b : s.ad;  // C⁻¹·AD
  double energy = 0.0;
  const auto step_length = [&] {
    if (p.preconditioned()) p.precondition(cad, s.ad);
    energy = p.dot(s.ad, cad);
    return -p.dot(s.g, s.ad) / energy;
  };

  if (p.preconditioned()) p.precondition(s.g, s.r);
  os<"X=Y">({.x = s.d, .y = s.g});
  p.a.matrbl(s.ad, s.d);
  return s.run(step_length(), [&] {
    if (p.preconditioned()) os<"X=X+CY">({.x = s.g, .y = cad, .c = s.step});
    p.a.matrbl(ag, s.g);
    const double beta = -p.dot(ag, cad) / energy;
    s.turn(s.g, beta);
    os<"X=Y+CZ">({.x = s.ad, .y = ag, .z = s.ad, .c = beta});
    return step_length();
  });
}

SolveReport equnor(const KrylovProblem& p) {
  Descent s(p);
  if (s.monitor.solved_at_start(s.rr)) return s.monitor.success();
  Block& cad = p.factors ? p.new_vector() : s.ad;  // C⁻¹·AD
  double gradient_squared = 0.0;
  const auto step_length = [&] {
    p.a.matrbl(s.ad, s.d);
    if (p.factors) p.factors->downup(cad, s.ad);
    return -gradient_squared / p.dot(cad, cad);
  };

  if (p.factors) p.factors->downup(s.g, s.r);
  normal_gradient(p, s.d, s.g);
  gradient_squared = p.dot(s.d, s.d);
  return s.run(step_length(), [&] {
    if (p.factors) os<"X=X+CY">({.x = s.g, .y = cad, .c = s.step});
    Block& gradient = s.ad;
    normal_gradient(p, gradient, s.g);
    const double previous = gradient_squared;
    gradient_squared = p.dot(gradient, gradient);
    s.turn(gradient, gradient_squared / previous);
    return step_length();
  });
}

SolveReport errmin(const KrylovProblem& p) {
  Descent s(p);
  if (s.monitor.solved_at_start(s.rr)) return s.monitor.success();
  double gg = 0.0;
  const auto renew_gradient = [&](Block& gradient) {
    if (p.factors) p.factors->downup(s.g, s.r);
    gg = p.factors ? p.dot(s.g, s.g) : s.rr;
    normal_gradient(p, gradient, s.g);
  };
  const auto step_length = [&] {
    p.a.matrbl(s.ad, s.d);
    return -gg / p.dot(s.d, s.d);
  };

  renew_gradient(s.d);
  return s.run(step_length(), [&] {
    const double previous_gg = gg;
    Block& gradient = s.ad;
    renew_gradient(gradient);
    s.turn(gradient, gg / previous_gg);
    return step_length();
  });
}

}  // namespace quirval
