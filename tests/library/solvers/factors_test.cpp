#include <gtest/gtest.h>

#include "library/solvers/precond/ldu_factors.h"
#include "library/solvers/precond/vertical.h"
#include "support/listing_capture.h"
#include "systems.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using enum StorageMode;

/// A matrix with a unit diagonal, from the points and the off-diagonal terms of each cell.
struct HandMade {
  HandMade(Discretisation elm, const std::vector<std::vector<int>>& cell_points, const std::vector<Values>& terms)
      : points(allvec<int>("IKLE", static_cast<int>(cell_points.size()), static_cast<int>(cell_points[0].size()))) {
    const int count = points.size();
    const int term_count = static_cast<int>(terms[0].size());
    matrix.elmlin = matrix.elmcol = elm;
    matrix.storage_mode = points.columns() == 2 ? by_segment : by_element;
    matrix.diag_kind = DiagonalKind::identity;
    matrix.offdiag_kind = term_count == cells().pairs() ? OffDiagonalKind::symmetric : OffDiagonalKind::general;
    matrix.offdiag = allvec("X", count, term_count);
    for (int cell = 0; cell < count; ++cell) {
      for (int k = 0; k < points.columns(); ++k) points(cell, k) = cell_points[cell][k];
      for (int t = 0; t < term_count; ++t) matrix.offdiag(cell, t) = terms[cell][t];
    }
  }

  TermCells cells() const { return {points, points.size(), points.columns()}; }

  IntVector points;
  Matrix matrix;
};

TEST(Factors, AreExactOnOneCell) {
  const std::pair<Discretisation, std::vector<int>> cells[] = {
      {linear, {1, 0}}, {linear, {2, 0, 1}}, {quasi_bubble, {1, 3, 0, 2}}, {prism, {5, 2, 0, 4, 1, 3}}};
  Noise noise;
  for (const auto& [elm, points] : cells) {
    for (const bool symmetric : {true, false}) {
      const int n = static_cast<int>(points.size());
      Dense a(n, n);
      Values terms;
      Values lower;
      for (int i = 0; i < n; ++i) {
        a(i, i) = 1.0;
        for (int j = i + 1; j < n; ++j) {
          terms.push_back(a(points[i], points[j]) = noise() / n);
          lower.push_back(a(points[j], points[i]) = symmetric ? terms.back() : noise() / n);
        }
      }
      if (!symmetric) terms.insert(terms.end(), lower.begin(), lower.end());
      HandMade one(elm, {points}, {terms});
      decldu(one.matrix, one.cells(), n);

      const Values exact = noise.values(n);
      for (const Sense sense : {Sense::direct, Sense::transposed}) {
        Values x = (sense == Sense::direct ? a : a.transposed()).times(exact);
        downup_single(x, one.matrix, one.cells(), sense);
        EXPECT_LE(distance(x, exact), 1e-13) << n << " points, symmetric " << symmetric;
      }
    }
  }
}

TEST(Factors, PivotsAreAssembledByMultiplication) {
  HandMade triangles(linear, {{0, 1, 2}, {2, 1, 3}}, {{0.5, 0.1, 0.4, 0.2, 0.3, 0.6}, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}});
  decldu(triangles.matrix, triangles.cells(), 5);
  EXPECT_LE(distance(triangles.matrix.diag, Values{1.0, 1.0 / (0.9 * 0.96), 1.0 / 0.78, 1.0 / 0.77396, 1.0}), 1e-5);

  HandMade segments(linear, {{0, 1}, {1, 2}, {0, 2}}, {{0.5}, {0.2}, {0.4}});
  decldu(segments.matrix, segments.cells(), 4);
  EXPECT_LE(distance(segments.matrix.diag, Values{1.0, 1.0 / 0.75, 1.0 / (0.96 * 0.84), 1.0}), 1e-15);
  EXPECT_TRUE(stops_with("DLDUSEG (IXOR) : DIAGONAL OF A NOT IDENTITY :Q",
                         [&] { decldu(segments.matrix, segments.cells(), 4); }));
}

TEST(Factors, TheProductByTheUpperFactorUndoesTheAscent) {
  const FeMesh mesh = unit_square(5, quasi_bubble);
  Noise noise;
  for (const StorageMode storage : both_storages) {
    for (const Discretisation elm : {linear, quasi_bubble}) {
      const Matrix a = assemble(mesh, Shape{storage, false, elm}, [&](int, int, int) { return 0.2 * noise(); }).stored;
      for (const Sense sense : {Sense::direct, Sense::transposed}) {
        const Values start = noise.values(a.diag.size());
        Values x = start;
        goup1(x, a, cells_of(a, mesh), sense);
        EXPECT_GT(distance(x, start), 0.1);
        puog_single(x, a, cells_of(a, mesh), sense);
        EXPECT_LE(distance(x, start), 1e-12);
      }
    }
  }
}

TEST(VerticalSystems, EqualADenseSolveOfTheVerticalCouplings) {
  const FeMesh mesh = rectangle_mesh({.nx = 2, .ny = 2}, {.elm = prism, .nplan = 4});
  const int plane = ixor_nbpts(linear, mesh.disc_table);
  Noise noise;
  for (const StorageMode storage : both_storages) {
    for (const bool symmetric : {true, false}) {
      auto [a, dense] =
          assemble(mesh, Shape{storage, symmetric, prism}, [&](int, int i, int j) { return i == j ? 6.0 : noise(); });
      const Values b = noise.values(mesh.npoin);
      const Values whole_solution = dense_solution(dense, b);
      for (int i = 0; i < mesh.npoin; ++i)
        for (int j = 0; j < mesh.npoin; ++j)
          if (i % plane != j % plane) dense(i, j) = 0.0;

      VerticalSystems systems;
      (storage == by_element ? preverebe : preverseg)(systems, a, mesh);
      Values x = b;
      trid3d(systems, x, x);
      EXPECT_LE(distance(x, dense_solution(dense, b)), 1e-13);

      systems.diagonal[plane] = systems.below[plane] * systems.above[0] / systems.diagonal[0];
      EXPECT_TRUE(stops_with("PRECONDITIONING 17 IMPOSSIBLE", [&] { trid3d(systems, x, b); }));

      if (!symmetric) continue;
      SolverWorkspace workspace;
      for (const int method : {1, 2}) {
        Matrix copy = a;
        Vector unknown = field(mesh, prism, {});
        Vector right_side = field(mesh, prism, b);
        solve(unknown, copy, right_side, tight(method, 17), false, mesh, workspace);
        EXPECT_LE(distance(unknown, whole_solution), 1e-9);
      }
    }
  }
}

}  // namespace
}  // namespace quirval::test
