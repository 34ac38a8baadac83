// Crout's factorisation of each cell's own matrix, and the sweeps of a vector through those factors.
//
// The preconditioner is L·D·U with L = L₁·L₂…Lₙ and U = Uₙ…U₂·U₁, one factor for each cell, and D the product of all
// their pivots. The order of the cells is therefore part of its definition.
#pragma once

#include <array>
#include <span>

#include "library/elements/term_layout.h"
#include "library/solvers/term_cells.h"

namespace quirval {

/// The points of all cells of N corners, and one half of their terms.
template <int N, class Value>
class HalfView {
 public:
  template <class MatrixType>
  HalfView(MatrixType& matrix, const TermCells& cells, Half half) {
    for (int k = 0; k < N; ++k) points_[k] = cells.points.column(k).data();
    for (int pair = 0; pair < Pairs::terms; ++pair) terms_[pair] = terms_of(matrix, cells, half, pair);
  }

  int point(int cell, int k) const { return points_[k][cell]; }
  /// The term of the corners i < j.
  Value& term(int cell, int i, int j) const { return terms_[Pairs::term(i, j)][cell]; }

 private:
  using Pairs = TermLayout<N, N, true>;

  std::array<const int*, N> points_;
  std::array<Value*, Pairs::terms> terms_;
};

/// Replaces the terms of each cell, whose diagonal is 1, by its factors, and multiplies its pivots into the diagonal
/// (`ASSEMBLE_PRODUCT`).
template <int N>
void crout(Matrix& matrix, const TermCells& cells) {
  const HalfView<N, double> upper(matrix, cells, Half::upper);
  const HalfView<N, double> lower(matrix, cells, Half::lower);
  for (int cell = 0; cell < cells.count; ++cell) {
    std::array<double, N> pivot{1.0};
    const auto eliminated = [&](int k, int row, int column) {
      double sum = 0.0;
      for (int m = 0; m < k; ++m) sum += lower.term(cell, m, row) * pivot[m] * upper.term(cell, m, column);
      return sum;
    };
    for (int k = 1; k < N; ++k) {
      pivot[k] = 1.0 - eliminated(k, k, k);
      matrix.diag[upper.point(cell, k)] *= pivot[k];
      for (int j = k + 1; j < N; ++j) {
        // Both are found before either is stored: in a symmetric matrix they lie in the same place.
        const double u = (upper.term(cell, k, j) - eliminated(k, k, j)) / pivot[k];
        const double l = (lower.term(cell, k, j) - eliminated(k, j, k)) / pivot[k];
        upper.term(cell, k, j) = u;
        lower.term(cell, k, j) = l;
      }
    }
  }
}

/// X = L⁻¹·X, with the given half as L.
template <int N>
void descend(std::span<double> x, const Matrix& factors, const TermCells& cells, Half half) {
  const HalfView<N, const double> l(factors, cells, half);
  for (int cell = 0; cell < cells.count; ++cell) {
    std::array<double, N> value;
    for (int k = 0; k < N; ++k) value[k] = x[l.point(cell, k)];
    for (int k = 1; k < N; ++k) {
      for (int j = 0; j < k; ++j) value[k] -= l.term(cell, j, k) * value[j];
      x[l.point(cell, k)] = value[k];
    }
  }
}

/// X = U⁻¹·X, with the given half as U.
template <int N>
void ascend(std::span<double> x, const Matrix& factors, const TermCells& cells, Half half) {
  const HalfView<N, const double> u(factors, cells, half);
  for (int cell = cells.count - 1; cell >= 0; --cell) {
    std::array<double, N> value;
    for (int k = 0; k < N; ++k) value[k] = x[u.point(cell, k)];
    for (int k = N - 2; k >= 0; --k) {
      for (int j = N - 1; j > k; --j) value[k] -= u.term(cell, k, j) * value[j];
      x[u.point(cell, k)] = value[k];
    }
  }
}

/// X = U·X, with the given half as U.
template <int N>
void multiply_upper(std::span<double> x, const Matrix& factors, const TermCells& cells, Half half) {
  const HalfView<N, const double> u(factors, cells, half);
  for (int cell = 0; cell < cells.count; ++cell)
    for (int k = 0; k < N - 1; ++k)
      for (int j = k + 1; j < N; ++j) x[u.point(cell, k)] += u.term(cell, k, j) * x[u.point(cell, j)];
}

}  // namespace quirval
