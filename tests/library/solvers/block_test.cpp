#include <gtest/gtest.h>

#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"
#include "support/listing_capture.h"
#include "systems.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using enum StorageMode;

struct BlockShape {
  std::vector<Discretisation> unknowns;
  StorageMode storage = by_segment;
  bool symmetric_diagonal = false;    ///< of the members on the diagonal
  bool uncoupled_velocities = false;  ///< A23 and A32 are of kind zero
};

/// A random, diagonally dominant system in which each unknown has its own prescribed points.
struct BlockSystem {
  BlockSystem(const FeMesh& on, const BlockShape& shape) : mesh(on), n(static_cast<int>(shape.unknowns.size())) {
    std::vector<int> start{0};
    for (const Discretisation elm : shape.unknowns) start.push_back(start.back() + ixor_nbpts(elm, mesh.disc_table));
    Dense dense(start.back(), start.back());
    Values right_side;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) add_member(shape, i, j, dense, start);
      const int points = start[i + 1] - start[i];
      x.adopt(field(mesh, shape.unknowns[i], noise.values(points)));
      const Vector& added = b.adopt(field(mesh, shape.unknowns[i], noise.values(points)));
      right_side.insert(right_side.end(), added.begin(), added.end());
    }
    for (int i = 0; i < n; ++i) prescribe(i, dense, right_side, start[i]);
    exact = dense_solution(dense, right_side);
  }

  void add_member(const BlockShape& shape, int i, int j, Dense& dense, const std::vector<int>& start) {
    const Shape member{shape.storage, i == j && shape.symmetric_diagonal, shape.unknowns[i], shape.unknowns[j]};
    const TestMatrix m =
        assemble(mesh, member, [&](int, int r, int c) { return noise() + (i == j && r == c ? 13 : 0); });
    Matrix& stored = a.adopt(m.stored);
    if (shape.uncoupled_velocities && i + j == 3) {
      stored.diag_kind = DiagonalKind::zero;
      stored.offdiag_kind = OffDiagonalKind::zero;
      return;
    }
    for (int r = 0; r < m.dense.rows; ++r)
      for (int c = 0; c < m.dense.columns; ++c) dense(start[i] + r, start[j] + c) = m.dense(r, c);
  }

  void prescribe(int i, Dense& dense, Values& right_side, int start) {
    const int count = ixor_nbpts(boundary_linear, mesh.disc_table);
    const Vector& given = values.adopt(field(mesh, boundary_linear, noise.values(count)));
    kinds[i].assign(count, ConditionKind::neumann);
    for (int k = 0; k < count; k += i + 2) {
      kinds[i][k] = ConditionKind::dirichlet;
      const int row = start + mesh.boundary.nbor[k];
      for (int column = 0; column < dense.columns; ++column) dense(row, column) = column == row ? 1.0 : 0.0;
      right_side[row] = given[k];
    }
    prescribed.push_back({given, kinds[i]});
  }

  double error(const SolverOptions& options, SolverWorkspace& workspace, Auxiliary aux = {}) {
    dirich(x, a, b, prescribed, mesh, workspace);
    EXPECT_TRUE(solve(x, a, b, options, false, mesh, workspace, aux).converged);
    Values all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), x[i].begin(), x[i].end());
    return distance(all, exact);
  }

  const FeMesh& mesh;
  int n;
  Noise noise;
  Block x, b, values;
  MatrixBlock a;
  std::vector<ConditionKind> kinds[3];
  std::vector<PrescribedValues> prescribed;
  Values exact;
};

TEST(BlockSystems, EqualDenseElimination) {
  const FeMesh mesh = irregular_square(3);
  SolverWorkspace workspace;
  for (const StorageMode storage : both_storages) {
    for (const int n : {2, 3}) {
      for (const int code : {2, 3, 7, 11, 21}) {
        for (const int method : {3, 4, 6, 7}) {
          SCOPED_TRACE(compose("storage {} unknowns {} code {} method {}", storage, n, code, method));
          const BlockShape shape{std::vector(n, linear), storage};
          BlockSystem system(mesh, shape);
          const Matrix aux = system.a[0];
          EXPECT_LE(system.error(tight(method, code), workspace, aux), 1e-9);

          MatrixBlock one_each;
          for (int i = 0; i < n; ++i) one_each.adopt(aux);
          EXPECT_LE(BlockSystem(mesh, shape).error(tight(method, code), workspace, one_each), 1e-9);
        }
      }
    }
  }
}

TEST(BlockSystems, WithTheMembersOfTheFlowEquations) {
  const FeMesh mesh = unit_square(3, quasi_bubble);
  SolverWorkspace workspace;
  for (const StorageMode storage : both_storages) {
    for (const Discretisation velocity : {linear, quasi_bubble}) {
      const BlockShape shape{{linear, velocity, velocity}, storage, true, true};
      for (const SolverOptions& options : {tight(3, 2), tight(6, 2), tight(7, 7)})
        EXPECT_LE(BlockSystem(mesh, shape).error(options, workspace), 1e-9)
            << compose("storage {} velocity {} method {}", storage, velocity, options.solver_choice);
    }
  }
  EXPECT_TRUE(stops_with("PREBD9 (IXOR) : RECTANGULAR MATRICES", [&] {
    BlockSystem(mesh, {{linear, linear, quasi_bubble}}).error(tight(3, 3), workspace);
  }));
}

TEST(BlockSystems, DirichletRefusals) {
  const FeMesh mesh = unit_square(2);
  SolverWorkspace workspace;
  EXPECT_TRUE(stops_with("DIRICH (IXOR): WRONG TYPE FOR S:     4", [&] {
    BlockSystem system(mesh, {{linear, linear}});
    MatrixBlock two;
    two.adopt(system.a[0]);
    two.adopt(system.a[1]);
    dirich(system.x, two, system.b, system.prescribed, mesh, workspace);
  }));
  // A coupled unknown takes its values on the boundary only.
  EXPECT_TRUE(stops_with("OSDBIF (IXOR) : X AND Y WRONG DIMENSIONS", [&] {
    BlockSystem system(mesh, {{linear, linear}});
    const std::vector kinds(mesh.npoin, ConditionKind::dirichlet);
    const PrescribedValues inside[] = {{system.x[0], kinds}, {system.x[1], kinds}};
    dirich(system.x, system.a, system.b, inside, mesh, workspace);
  }));
}

TEST(BlockSystems, BlockDiagonalScalingLeavesTheIdentityAtEveryPoint) {
  const FeMesh mesh = unit_square(2);
  SolverWorkspace workspace;
  BlockSystem system(mesh, {{linear, linear, linear}});
  system.error(tight(6, 3), workspace);
  for (int k = 0; k < 9; ++k) EXPECT_LE(distance(system.a[k].diag, Values(mesh.npoin, k % 4 == 0 ? 1.0 : 0.0)), 1e-14);
}

TEST(BlockSystems, DirectSolver) {
  const FeMesh mesh = unit_square(3, quasi_bubble);
  SolverWorkspace workspace;
  for (const Discretisation elm : {linear, quasi_bubble})
    for (const bool symmetric_diagonal : {false, true})
      EXPECT_LE(BlockSystem(mesh, {{elm, elm}, by_segment, symmetric_diagonal}).error(tight(8, 2), workspace), 1e-13);
  EXPECT_TRUE(stops_with("S=     3 CASE NOT IMPLEMENTED", [&] {
    BlockSystem(mesh, {{linear, linear, linear}}).error(tight(8, 2), workspace);
  }));
  // Both couplings must store their terms alike.
  EXPECT_TRUE(stops_with("SD_FABSG4: UNEXPECTED CASE\n TYPEXT2=S TYPEXT3=Q", [&] {
    BlockSystem system(mesh, {{linear, linear}});
    system.a[1].offdiag_kind = OffDiagonalKind::symmetric;
    solve(system.x, system.a, system.b, tight(8, 2), false, mesh, workspace);
  }));
}

}  // namespace
}  // namespace quirval::test
