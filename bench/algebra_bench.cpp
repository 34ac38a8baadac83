// Products and solutions of the linear systems, against the same operations of the yardstick library.
#include <benchmark/benchmark.h>

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <cmath>
#include <cstdlib>

#include "bench_mesh.h"
#include "frame/listing.h"
#include "library/matrix/matrix.h"
#include "library/solvers/direct/direct_solver.h"
#include "library/solvers/product/system_operator.h"
#include "library/solvers/solve.h"

namespace quirval::bench {
namespace {

using RowMajor = Eigen::SparseMatrix<double, Eigen::RowMajor>;
// Passed for both the row and the column element, so that each matrix is square with one unknown
// per point.
constexpr auto linear = Discretisation::linear;
// Both conjugate gradients take this as their limit and must report exactly this count, and it
// scales their items processed.
constexpr int iterations_per_solve = 100;

// Builds a mesh at the first request for its size and keeps it, so that benchmarks of one size
// share it. The references stay valid because std::map does not move its elements when others are
// inserted.
const FeMesh& mesh_of(int points) {
  static std::map<int, FeMesh> meshes;
  auto found = meshes.find(points);
  if (found == meshes.end()) found = meshes.emplace(points, test::make_mesh(irregular_rectangle(points))).first;
  return found->second;
}

/// Mass and diffusion over 5 s with 20,000 m²/s: the matrix of an implicit step, stiff enough that a hundred iterations
/// of the conjugate gradient do not reach round-off.
Matrix system_matrix(const FeMesh& mesh, StorageMode storage) {
  Matrix a =
      new_matrix("A", linear, linear, {storage}, mesh.disc_table, DiagonalKind::general, OffDiagonalKind::symmetric);
  Vector diffusivity = allvec("NU", linear, mesh.disc_table);
  diffusivity.fill(2e4);
  // The mass is assigned first and the diffusion then added with a factor of 5.0; in the other
  // order the assignment would discard the diffusion.
  matrix<"M=N">(a, "MATMAS", linear, linear, {}, mesh);
  matrix<"M=M+N">(a, "MATDIF", linear, linear, {.xmul = 5.0, .u = diffusivity}, mesh);
  return a;
}

/// The same matrix in the yardstick's row-major storage.
RowMajor yardstick_matrix(const FeMesh& mesh) {
  const Matrix a = system_matrix(mesh, StorageMode::by_segment);
  std::vector<Eigen::Triplet<double>> terms;
  for (int point = 0; point < mesh.npoin; ++point) terms.emplace_back(point, point, a.diag[point]);
  for (int s = 0; s < mesh.nsegment; ++s) {
    const int first = mesh.segments.gloseg(s, 0), second = mesh.segments.gloseg(s, 1);
    // The symmetric matrix holds one value for both directions of a segment, while the yardstick
    // needs both entries: -0.5 on a segment joining points 4 and 9 goes to (4, 9) and to (9, 4).
    terms.emplace_back(first, second, a.offdiag[s]);
    terms.emplace_back(second, first, a.offdiag[s]);
  }
  RowMajor result(mesh.npoin, mesh.npoin);
  result.setFromTriplets(terms.begin(), terms.end());
  return result;
}

// Rises from 1.0 at point 0 to 1.976 at point 976 and starts again at 1.0 at point 977. A constant
// vector would leave the diffusion terms with nothing to contribute to a product.
Vector ramp(const FeMesh& mesh) {
  Vector values = allvec("Y", linear, mesh.disc_table);
  for (int point = 0; point < mesh.npoin; ++point) values[point] = 1.0 + 1e-3 * (point % 977);
  return values;
}

/// The largest difference between two results, relative to the largest value.
double relative_gap(std::span<const double> mine, const Eigen::VectorXd& theirs) {
  // The map reads as many values as `theirs` holds, so `mine` must be at least as long. A largest
  // difference of 2e-12 against a largest value of 4 gives 5e-13.
  const Eigen::VectorXd gap = Eigen::Map<const Eigen::VectorXd>(mine.data(), theirs.size()) - theirs;
  return gap.lpNorm<Eigen::Infinity>() / theirs.lpNorm<Eigen::Infinity>();
}

void count_points(benchmark::State& state, const FeMesh& mesh) {
  double load[1] = {0.0};
  // NaN when no load average can be had, which cannot be mistaken for an idle machine.
  state.counters["load"] = getloadavg(load, 1) == 1 ? load[0] : std::nan("");
  state.counters["points"] = mesh.npoin;
  state.counters["triangles"] = mesh.nelem;
}

/// P: the unit of the other figures.
void yardstick_product(benchmark::State& state) {
  const FeMesh& mesh = mesh_of(static_cast<int>(state.range(0)));
  const RowMajor a = yardstick_matrix(mesh);
  const Eigen::VectorXd y = Eigen::VectorXd::LinSpaced(mesh.npoin, 1.0, 2.0);
  Eigen::VectorXd x(mesh.npoin);
  for (auto _ : state) {
    // Without noalias, Eigen would form the product in a temporary and the copy would be timed
    // too.
    x.noalias() = a * y;
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  count_points(state, mesh);
}
// These are the sizes of the channels in flow_bench, so a step timed there can be set against a
// product on the same mesh.
BENCHMARK(yardstick_product)->Name("P")->Arg(100000)->Arg(5000)->Arg(60000)->Arg(1000000);

void system_product(benchmark::State& state) {
  const FeMesh& mesh = mesh_of(100000);
  Matrix a = system_matrix(mesh, StorageMode{static_cast<int>(state.range(0))});
  MatrixBlock members("A", {&a});
  SystemOperator product;
  product.prepare(members, mesh, false);
  Vector y = ramp(mesh), x = allvec("X", linear, mesh.disc_table);
  Block xs("X", {&x}), ys("Y", {&y});
  for (auto _ : state) {
    product.matrbl(xs, ys);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  // Checks the last product, outside the timing. The two sum their terms in different orders, so
  // they may differ by round-off.
  const Eigen::VectorXd expected = yardstick_matrix(mesh) * Eigen::Map<const Eigen::VectorXd>(y.data(), mesh.npoin);
  if (relative_gap(x.column(0), expected) > 1e-13) state.SkipWithError("the product differs from the yardstick's");
  count_points(state, mesh);
}
// The argument is cast to StorageMode, so it must stay the value of the storage that the name
// states.
BENCHMARK(system_product)->Name("product/by_element")->Arg(1);
BENCHMARK(system_product)->Name("product/by_segment")->Arg(3);

/// One iteration of the conjugate gradient with diagonal preconditioning, its set-up shared among 100.
void conjugate_gradient(benchmark::State& state) {
  const FeMesh& mesh = mesh_of(100000);
  const Matrix original = system_matrix(mesh, StorageMode::by_element);
  const Vector right_side = ramp(mesh);
  // With an accuracy of 0 the limit ends the solve, not convergence, so each solve does the same
  // work.
  const SolverOptions options{.solver_choice = SolverChoice::conjugate_gradient,
                              .max_iterations = iterations_per_solve,
                              .precond_code = 2,
                              .accuracy = 0.0};
  SolverWorkspace workspace;
  std::string listing;  // where the method says that it reached its limit
  // The previous sink is put back after the loop, because `listing` dies with this function.
  std::string* const outer_sink = redirect_listing(&listing);
  for (auto _ : state) {
    state.PauseTiming();
    // The solver may change the matrix and the right side, which it takes by non-const reference,
    // so each solve gets fresh copies. Starting from zero keeps it from continuing from the
    // previous solution.
    Matrix a = original;
    Vector b = right_side, x = zero_vector("X", linear, mesh.disc_table);
    state.ResumeTiming();
    const SolveReport report = solve(x, a, b, options, false, mesh, workspace);
    if (report.iterations != iterations_per_solve) state.SkipWithError("the iterations stopped early");
    listing.clear();
  }
  redirect_listing(outer_sink);
  // The reported time is that of a whole solve; the rate counts single iterations, so a solve of
  // 0.5 s gives 200 items per second.
  state.SetItemsProcessed(state.iterations() * iterations_per_solve);
  count_points(state, mesh);
}
BENCHMARK(conjugate_gradient)->Name("cg_iteration");

void yardstick_conjugate_gradient(benchmark::State& state) {
  const FeMesh& mesh = mesh_of(100000);
  const RowMajor a = yardstick_matrix(mesh);
  const Vector right_side = ramp(mesh);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(right_side.data(), mesh.npoin);
  // Lower and Upper together make Eigen multiply by the full stored matrix instead of rebuilding
  // one half from the other.
  Eigen::ConjugateGradient<RowMajor, Eigen::Lower | Eigen::Upper, Eigen::DiagonalPreconditioner<double>> method;
  method.setMaxIterations(iterations_per_solve);
  method.setTolerance(0.0);
  Eigen::VectorXd x(mesh.npoin);
  for (auto _ : state) {
    // Stays in the loop because it sets up the preconditioner, a cost that the timed solve above
    // includes too.
    method.compute(a);
    x = method.solve(b);
    benchmark::DoNotOptimize(x.data());
    if (method.iterations() != iterations_per_solve) state.SkipWithError("the iterations stopped early");
  }
  state.SetItemsProcessed(state.iterations() * iterations_per_solve);
  count_points(state, mesh);
}
BENCHMARK(yardstick_conjugate_gradient)->Name("cg_iteration/yardstick");

/// Factor and solve, the ordering found at a first call.
void direct_solver(benchmark::State& state) {
  const FeMesh& mesh = mesh_of(100000);
  Matrix a = system_matrix(mesh, StorageMode::by_segment);
  const Vector b = ramp(mesh);
  Vector x = zero_vector("X", linear, mesh.disc_table);
  DirectSolver solver;
  // Finds the ordering before the timing starts; the loop must go on with the same solver object
  // to reuse it.
  solver.sd_solve_1(x, a, b, false, mesh);
  for (auto _ : state) {
    solver.sd_solve_1(x, a, b, false, mesh);
    benchmark::DoNotOptimize(x.data());
  }
  const Eigen::VectorXd expected = Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>>(yardstick_matrix(mesh))
                                       .solve(Eigen::Map<const Eigen::VectorXd>(b.data(), mesh.npoin));
  // Looser than the bound on the products, since elimination and substitution accumulate and
  // amplify round-off.
  if (relative_gap(x.column(0), expected) > 1e-9) state.SkipWithError("the solution differs from the yardstick's");
  count_points(state, mesh);
}
BENCHMARK(direct_solver)->Name("direct")->Unit(benchmark::kMillisecond);

void yardstick_direct_solver(benchmark::State& state) {
  const FeMesh& mesh = mesh_of(100000);
  const Eigen::SparseMatrix<double> a = yardstick_matrix(mesh);
  const Vector right_side = ramp(mesh);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(right_side.data(), mesh.npoin);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> solver;
  // The ordering and symbolic analysis depend only on the pattern, so one call serves every
  // factorisation in the loop, and it must come first.
  solver.analyzePattern(a);
  Eigen::VectorXd x(mesh.npoin);
  for (auto _ : state) {
    solver.factorize(a);
    x = solver.solve(b);
    benchmark::DoNotOptimize(x.data());
  }
  count_points(state, mesh);
}
BENCHMARK(yardstick_direct_solver)->Name("direct/yardstick")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quirval::bench
