/*
 * Supplies the domain-wide products, residuals and preconditioned vectors that a Krylov method
 * asks of its problem, and hides from the method whether the mesh is split among several
 * processors.
 */
#include "library/solvers/krylov/methods.h"

#include "frame/parallel.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/mesh/mesh.h"
#include "library/objects/sums.h"
#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

/// Replaces the values that the subdomains hold at an interface point by their mean.
void parmoy(Block& x, const FeMesh& mesh) {
  parcom(x, InterfaceMode::sum, mesh);
  for (int k = 0; k < x.size(); ++k) ov<"X=XY">({.x = x[k], .y = mesh.parallel->fac});
}

double add_and_square(double* __restrict r, double c, const double* __restrict v, int count) {
  return sum_of(count, [=](std::size_t i) {
    r[i] += c * v[i];
    return r[i] * r[i];
  });
}

}  // namespace

double KrylovProblem::dot(const Block& u, const Block& v) const { return p_dots(u, v, mesh); }

double KrylovProblem::residual(Block& r) const {
  a.matrbl(r, x);
  return update_residual(r, -1.0, b);
}

double KrylovProblem::update_residual(Block& r, double c, const Block& v) const {
  double local_sum = 0.0;
  for (int k = 0; k < r.size(); ++k) local_sum += add_and_square(r[k].data(), c, v[k].data(), r[k].size());
  // An interface point lies in more than one subdomain, so the local sum would count it
  // repeatedly; `dot` then takes a second pass over R. On one processor the sum gathered during
  // the update is already R·R.
  return several_processors() ? dot(r, r) : local_sum;
}

void KrylovProblem::precondition(Block& z, const Block& v) const {
  if (verticals) return trid3d(*verticals, z[0], v[0]);
  factors->downup(z, v);
  if (several_processors()) parmoy(z, mesh);
}

}  // namespace quirval
