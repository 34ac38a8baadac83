#include "library/solvers/solve.h"

#include <gtest/gtest.h>

#include <numbers>

#include "library/solvers/dirichlet.h"
#include "library/solvers/precond/ldu_factors.h"
#include "support/listing_capture.h"
#include "systems.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using enum StorageMode;

constexpr Equation symmetric_equation{.mass = 10.0, .diffusion = 0.05};
constexpr Equation advected_equation{.mass = 10.0, .diffusion = 0.05, .advection = 1.0};

double smooth(double x, double y) { return std::sin(3.0 * x) + y * y; }

/// One mesh and one workspace for all the solves of a test.
struct Bench {
  explicit Bench(FeMesh on) : mesh(std::move(on)) {}

  Vector solution(Matrix a, const Values& b, const SolverOptions& options, bool info = false, Auxiliary aux = {}) {
    Vector x = field(mesh, a.elmlin, {});
    Vector right_side = field(mesh, a.elmlin, b);
    report = solve(x, a, right_side, options, info, mesh, workspace, aux);
    return x;
  }

  double error(const TestMatrix& a, const SolverOptions& options, bool info = false, Auxiliary aux = {}) {
    const Values exact = values_of(sample(mesh, a.stored.elmlin, smooth));
    return distance(solution(a.stored, a.dense.times(exact), options, info, aux), exact);
  }

  FeMesh mesh;
  SolverWorkspace workspace;
  SolveReport report;
};

/// Every iterative method, and GMRES with three dimensions.
std::vector<SolverOptions> every_method(int code) {
  return {tight(1, code), tight(2, code),    tight(3, code),    tight(4, code),    tight(5, code),
          tight(6, code), tight(7, code, 1), tight(7, code, 3), tight(7, code, 10)};
}

std::string label(const SolverOptions& options, StorageMode storage = by_segment) {
  return compose("method {} code {} dimension {} storage {}", options.solver_choice, options.precond_code,
                 options.krylov_dimension, storage);
}

TEST(Solve, EveryMethodWithEveryPreconditioning) {
  Bench bench(unit_square(16));
  for (const StorageMode storage : both_storages) {
    const TestMatrix symmetric = assemble(bench.mesh, storage, symmetric_equation);
    const TestMatrix advected = assemble(bench.mesh, storage, advected_equation);
    for (const int code : {2, 5, 7, 11}) {
      for (const SolverOptions& options : every_method(code)) {
        const bool needs_symmetry = options.solver_choice <= SolverChoice::conjugate_residual;
        EXPECT_LE(bench.error(needs_symmetry ? symmetric : advected, options), 1e-9) << label(options, storage);
        EXPECT_TRUE(bench.report.converged) << label(options, storage);
      }
    }
  }
}

TEST(Solve, FactorsSaveIterationsInTheMethodsThatUseThem) {
  Bench bench(unit_square(16));
  for (const StorageMode storage : both_storages) {
    const TestMatrix a = assemble(bench.mesh, storage, symmetric_equation);
    for (int method = 1; method <= 7; ++method) {
      const auto iterations = [&](int code) {
        bench.error(a, tight(method, code));
        return bench.report.iterations;
      };
      const int scaled_only = iterations(2);
      for (const int code : {7, 11}) {
        if (method == 5 || (method == 6 && code == 11))
          EXPECT_EQ(iterations(code), scaled_only) << label(tight(method, code), storage);
        else
          EXPECT_LT(iterations(code), scaled_only) << label(tight(method, code), storage);
      }
    }
  }
}

TEST(Solve, GivenFactorsActAsComputedOnes) {
  Bench bench(unit_square(8));
  const TestMatrix a = assemble(bench.mesh, by_element, symmetric_equation);
  Matrix factors = a.stored;
  Vector x = field(bench.mesh, linear, {});
  Vector b = field(bench.mesh, linear, a.dense.times(sample(bench.mesh, linear, smooth)));
  const SolveReport computed = solve(x, factors, b, tight(1, 7), false, bench.mesh, bench.workspace);

  decldu(factors, cells_of(factors, bench.mesh), bench.mesh.npoin);
  EXPECT_LE(bench.error(a, tight(1, 13), false, factors), 1e-9);
  EXPECT_EQ(bench.report.iterations, computed.iterations);

  const TestMatrix other_storage = assemble(bench.mesh, by_segment, symmetric_equation);
  EXPECT_TRUE(stops_with("13 NEEDS FACTORS", [&] { bench.error(other_storage, tight(1, 13), false, factors); }));
}

// The eigenvalues of the scaled mass matrix lie in [1/2, 2] on any mesh.
TEST(Solve, ConjugateGradientMeetsItsBoundOnTheMassMatrix) {
  Bench bench(irregular_square(16));
  const TestMatrix mass = assemble(bench.mesh, by_segment, {.mass = 1.0});
  bench.solution(mass.stored, Noise().values(bench.mesh.npoin), tight(1, 2));
  EXPECT_LE(bench.report.iterations, 27);
}

TEST(Solve, GmresReportsTheTrueResidual) {
  Bench bench(unit_square(16));
  const TestMatrix mass = assemble(bench.mesh, by_segment, {.mass = 1.0});
  const Values b = mass.dense.times(sample(bench.mesh, linear, smooth));
  const Values ax = mass.dense.times(bench.solution(mass.stored, b, tight(7, 2, 1)));
  double rr = 0.0;
  double bb = 0.0;
  for (int i = 0; i < bench.mesh.npoin; ++i) {
    rr += (ax[i] - b[i]) * (ax[i] - b[i]) / mass.dense(i, i);
    bb += b[i] * b[i] / mass.dense(i, i);
  }
  EXPECT_LE(std::sqrt(rr), 2e-12 * std::max(1.0, std::sqrt(bb)));
}

TEST(Solve, DiagonalSystems) {
  Bench bench(unit_square(4));
  Noise noise;
  for (const bool stored_zeros : {true, false}) {
    Matrix a = assemble(bench.mesh, Shape{}, [&](int, int i, int j) { return i == j ? 2.0 + noise() : 0.0; }).stored;
    if (!stored_zeros) a.offdiag_kind = OffDiagonalKind::zero;
    const Values b = noise.values(bench.mesh.npoin);
    Values exact = b;
    for (int i = 0; i < bench.mesh.npoin; ++i) exact[i] /= a.diag[i];
    for (const int code : {0, 2})
      for (const SolverOptions& options : every_method(code))
        EXPECT_LE(distance(bench.solution(a, b, options), exact), 1e-10) << label(options);
  }
}

TEST(Solve, ANegativeDiagonalStopsUnlessAbsoluteValuesAreTaken) {
  Bench bench(unit_square(4));
  const TestMatrix a = assemble(bench.mesh, by_segment, {.mass = -10.0, .diffusion = -0.05});
  for (const SolverOptions& options : every_method(5)) EXPECT_LE(bench.error(a, options), 1e-9) << label(options);
  for (const int code : {2, 10})
    for (const SolverOptions& options : every_method(code))
      EXPECT_TRUE(stops_with("EXCEEDING MAXIMUM ITERATIONS", [&] { bench.error(a, options); })) << label(options);
}

TEST(Solve, TheIterationLimitIsAlwaysReportedAndTheRunGoesOn) {
  const char* const lines[] = {
      " GRACJG (IXOR) : EXCEEDING MAXIMUM ITERATIONS:       2 RELATIVE PRECISION:",
      " RESCJG (IXOR) : EXCEEDING MAXIMUM ITERATIONS:       2 RELATIVE PRECISION:",
      " EQUNOR (IXOR) : EXCEEDING MAXIMUM ITERATIONS:       2 RELATIVE PRECISION:",
      " ERRMIN (IXOR) : EXCEEDING MAXIMUM ITERATIONS:       2 RELATIVE PRECISION:",
      " CGSQUA (IXOR) : EXCEEDING MAXIMUM ITERATIONS        2 RELATIVE PRECISION: ",
      " CGSTAB (IXOR) : EXCEEDING MAXIMUM ITERATIONS        2 RELATIVE PRECISION: ",
      " GMRES (IXOR) : EXCEEDING MAXIMUM ITERATIONS:       2 RELATIVE PRECISION:",
  };
  Bench bench(unit_square(16));
  const TestMatrix a = assemble(bench.mesh, by_segment, symmetric_equation);
  for (int method = 1; method <= 7; ++method) {
    const ListingCapture listing;
    SolverOptions options = tight(method, 2);
    options.max_iterations = 2;
    EXPECT_LT(bench.error(a, options), 1.0);
    EXPECT_FALSE(bench.report.converged);
    EXPECT_TRUE(listing.contains(lines[method - 1])) << listing.text();
  }
}

// The limit is tested at the end of a pass, so a limit of 0 still allows one iteration, or one cycle of GMRES.
TEST(Solve, TheFirstIterationAlwaysRuns) {
  Bench bench(unit_square(8));
  const TestMatrix a = assemble(bench.mesh, by_segment, symmetric_equation);
  for (const int limit : {0, 1}) {
    for (int method = 1; method <= 7; ++method) {
      SolverOptions options = tight(method, 2);
      options.max_iterations = limit;
      bench.error(a, options);
      EXPECT_EQ(bench.report.iterations, 1) << label(options) << " limit " << limit;
    }
  }
}

// The shortcut compares the threshold with max(1, ‖B‖), not with ‖B‖.
TEST(Solve, TheZeroThresholdOfTheStabilisedMethod) {
  Bench bench(unit_square(4));
  const TestMatrix a = assemble(bench.mesh, by_segment, advected_equation);
  const struct {
    double threshold;
    double b_norm;
    bool zero;
  } cases[] = {{2.0, 1.5, true}, {2.0, 2.5, false}, {0.9, 0.5, false}, {1.0, 0.9, false}};
  for (const auto& [threshold, b_norm, zero] : cases) {
    Values b(bench.mesh.npoin, 0.0);
    b[5] = b_norm;
    const Values exact = dense_solution(a.dense, b);
    SolverOptions options = tight(6, 0);
    options.zero_threshold = threshold;
    const Vector x = bench.solution(a.stored, b, options);
    EXPECT_LE(distance(x, zero ? Values(bench.mesh.npoin, 0.0) : exact), 1e-9) << threshold << " " << b_norm;
  }
}

TEST(Solve, ReportsOfSuccessAndOfABreakdown) {
  Bench bench(unit_square(2));
  const TestMatrix a = assemble(bench.mesh, by_segment, {.mass = 1e-8});
  const ListingCapture listing(Language::french);
  bench.solution(a.stored, {}, tight(2, 2));
  EXPECT_EQ(listing.text(), "");
  bench.solution(a.stored, {}, tight(2, 2), true);
  bench.solution(a.stored, {}, tight(1, 2), true);
  EXPECT_TRUE(listing.contains(" RESCJG (IXOR) :        0 ITERATIONS, PRECISION ABSOLUE :"));
  EXPECT_TRUE(listing.contains(" GRACJG (IXOR) :  SOLUTION X=0 CAR NORME L2 DE B QUASI-NULLE:"));

  // Unscaled, the entries of this matrix are all small: the rotations weigh their pivots against the columns of the
  // Hessenberg matrix, and so solve it as any other.
  bench.solution(a.stored, a.dense.times(values_of(sample(bench.mesh, linear, smooth))), tight(7, 0));
  EXPECT_TRUE(bench.report.converged);
  EXPECT_FALSE(listing.contains("ECHEC DE L'ALGORITHME"));

  // A matrix that maps the residual to nothing breaks the first rotation down.
  const TestMatrix zero = assemble(bench.mesh, by_segment, {.mass = 0.0});
  bench.solution(zero.stored, {1.0}, tight(7, 0));
  EXPECT_FALSE(bench.report.converged);
  EXPECT_TRUE(listing.contains("ECHEC DE L'ALGORITHME"));
  EXPECT_TRUE(listing.contains(" GMRES (IXOR) : MAX D' ITERATIONS ATTEINT:       1 PRECISION RELATIVE:"));
}

TEST(Solve, Refusals) {
  Bench bench(unit_square(2));
  const TestMatrix a = assemble(bench.mesh, by_element, symmetric_equation);
  const std::pair<SolverOptions, const char*> cases[] = {
      {tight(0, 2), "SOLVE (IXOR) :     0 METHOD NOT AVAILABLE"},
      {tight(7, 2, 0), "KRYLOV SPACE 0"},
      {tight(8, 2), "STORAGE BY SEGMENTS"},
      {tight(9, 2), "MUMPS ARE NOT AVAILABLE FOR SEQUENTIAL RUNS"},
      {tight(1, 13), "13 NEEDS FACTORS"},
      {tight(6, 17), "NOT IMPLEMENTED FOR SOLVER"},
      {tight(1, 17), "UNKNOWN TYPE OF MESH\n IN PREVEREBE"},
  };
  for (const auto& refusal : cases) EXPECT_TRUE(stops_with(refusal.second, [&] { bench.error(a, refusal.first); }));

  TestMatrix diagonal = assemble(bench.mesh, by_segment, {.mass = 1.0});
  diagonal.stored.offdiag_kind = OffDiagonalKind::zero;
  EXPECT_TRUE(stops_with("OFF-DIAGONAL TERMS\n               OF TYPE 0", [&] { bench.error(diagonal, tight(8, 2)); }));
}

TEST(Solve, OneWorkspaceServesBothDiscretisationsOfAMesh) {
  Bench bench(unit_square(16, quasi_bubble));
  for (const Equation& equation : {symmetric_equation, advected_equation}) {
    for (const Discretisation elm : {linear, quasi_bubble}) {
      const TestMatrix a = assemble(bench.mesh, by_segment, equation, elm);
      EXPECT_LE(bench.error(a, tight(8, 2)), 1e-11) << code_of(elm);
      EXPECT_LE(bench.error(a, tight(6, 7)), 1e-9) << code_of(elm);
      EXPECT_LE(bench.error(assemble(bench.mesh, by_element, equation, elm), tight(7, 7)), 1e-9) << code_of(elm);
    }
  }
}

TEST(Solve, QuadraticTriangles) {
  Bench bench(unit_square(3, quadratic));
  Noise noise;
  const ElementTerms terms = [&](int, int i, int j) { return i == j ? 6.0 : noise(); };
  const Values exact = noise.values(ixor_nbpts(quadratic, bench.mesh.disc_table));
  const auto error = [&](StorageMode storage, const SolverOptions& options) {
    const TestMatrix a = assemble(bench.mesh, Shape{storage, false, quadratic}, terms);
    return distance(bench.solution(a.stored, a.dense.times(exact), options), exact);
  };
  EXPECT_LE(error(by_element, tight(3, 2)), 1e-9);
  EXPECT_LE(error(by_segment, tight(4, 7)), 1e-9);
  EXPECT_LE(error(by_segment, tight(8, 0)), 1e-13);
  EXPECT_TRUE(stops_with("DECLDU (IXOR) : IELM =     13", [&] { error(by_element, tight(3, 7)); }));
}

/// K·u = b with the given values all round.
Vector solve_with_boundary(Bench& bench, StorageMode storage, const Values& b, const Values& all_points) {
  const FeMesh& mesh = bench.mesh;
  Vector values = field(mesh, boundary_linear, {});
  for (int k = 0; k < values.size(); ++k) values[k] = all_points[mesh.boundary.nbor[k]];
  const std::vector kinds(values.size(), ConditionKind::dirichlet);

  Matrix a = assemble(mesh, storage, {.diffusion = 1.0}).stored;
  Vector u = field(mesh, linear, {});
  Vector right_side = field(mesh, linear, b);
  dirich(u, a, right_side, {values, kinds}, mesh, bench.workspace);
  solve(u, a, right_side, tight(1, 2), false, mesh, bench.workspace);
  return u;
}

TEST(Dirichlet, PoissonConvergesAtSecondOrder) {
  using std::numbers::pi;
  for (const auto& [cells, expected] : {std::pair{8, 0.03748}, {16, 0.009570}, {32, 0.002405}}) {
    Bench bench(unit_square(cells));
    const Values exact =
        values_of(sample(bench.mesh, linear, [](double x, double y) { return std::sin(pi * x) * std::sin(pi * y); }));
    const Values b = assemble(bench.mesh, by_segment, {.mass = 2.0 * pi * pi}).dense.times(exact);
    EXPECT_NEAR(distance(solve_with_boundary(bench, by_segment, b, exact), exact), expected, 1e-3 * expected);
  }
}

TEST(Dirichlet, ALinearFieldFollowsFromItsBoundary) {
  Bench bench(irregular_square(8));
  const Values exact =
      values_of(sample(bench.mesh, linear, [](double x, double y) { return 1.0 + 2.0 * x - 3.0 * y; }));
  for (const StorageMode storage : both_storages)
    EXPECT_LE(distance(solve_with_boundary(bench, storage, {}, exact), exact), 1e-9);
}

TEST(Dirichlet, ValuesInsideTheDomainAndMaskedPoints) {
  Bench bench(unit_square(4));
  const FeMesh& mesh = bench.mesh;
  Noise noise;
  const Vector values = field(mesh, linear, noise.values(mesh.npoin));
  std::vector kinds(mesh.npoin, ConditionKind::free);
  kinds[3] = kinds[12] = kinds[13] = ConditionKind::dirichlet;
  Values mask(mesh.npoin, 1.0);
  mask[7] = mask[8] = 0.0;

  for (const int method : {6, 8}) {
    auto [a, dense] = assemble(mesh, by_segment, advected_equation);
    a.diag[7] = 0.0;  // as at a point that has only masked elements
    Values b = noise.values(mesh.npoin);
    Vector x = field(mesh, linear, noise.values(mesh.npoin));
    Vector right_side = field(mesh, linear, b);
    dirich(x, a, right_side, {values, kinds}, mesh, bench.workspace, mask);
    EXPECT_EQ(x[12], values[12]);
    EXPECT_EQ(x[8], 0.0);
    solve(x, a, right_side, tight(method, 2), false, mesh, bench.workspace);

    for (const int point : {3, 12, 13, 7, 8}) {
      for (int j = 0; j < mesh.npoin; ++j) dense(point, j) = j == point ? 1.0 : 0.0;
      b[point] = mask[point] * values[point];
    }
    EXPECT_LE(distance(x, dense_solution(dense, b)), 1e-9) << method;
  }
}

}  // namespace
}  // namespace quirval::test

namespace quirval::test {
namespace {

// The conjugate gradient on a matrix far from symmetric ends worse than X = 0: 15,000 times ‖B‖. Once or twice the run
// goes on; the third time in a row for one equation it stops, and a solve that improves on its start counts again from
// nothing.
TEST(Solve, AnEquationWhoseSolverEndsWorseThanItsStartThreeTimesInARowStops) {
  Bench bench(unit_square(8));
  const ListingCapture listing;
  const Equation skewed{.mass = 10.0, .diffusion = 0.05, .advection = 5.0};
  SolverOptions wandering = tight(1, 0);
  wandering.max_iterations = 30;
  const SolverOptions sound = tight(7, 0, 10);
  const TestMatrix a = assemble(bench.mesh, by_segment, skewed);
  const Values b(bench.mesh.npoin, 1.0);
  const auto solve_once = [&](const SolverOptions& options) { bench.solution(a.stored, b, options); };

  solve_once(wandering);
  ASSERT_TRUE(bench.report.diverged()) << bench.report.precision << " " << bench.report.start_precision;
  solve_once(wandering);
  solve_once(sound);  // another equation's counts are its own
  EXPECT_TRUE(bench.report.converged);
  EXPECT_TRUE(stops_with("GRACJG (SOLVER = 1) ENDED ABOVE ITS INITIAL RESIDUAL 3 TIMES IN A ROW",
                         [&] { solve_once(wandering); }));

  Bench again(unit_square(8));
  SolverOptions same = wandering;
  for (int k = 0; k < 2; ++k) {
    again.solution(a.stored, b, same);  // `same` stands for one equation: its address is the same
    EXPECT_TRUE(again.report.diverged());
  }
  same = sound;
  again.solution(a.stored, b, same);  // the same equation, now solved: its count starts again
  same = wandering;
  for (int k = 0; k < 2; ++k) again.solution(a.stored, b, same);
  EXPECT_TRUE(again.report.diverged());
}

}  // namespace
}  // namespace quirval::test
