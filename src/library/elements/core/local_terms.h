// The terms of one element: its vector or its matrix.
#pragma once

#include <algorithm>

#include "library/elements/core/unrolled.h"
#include "library/elements/term_layout.h"

namespace quirval::forms {

/// One value for each local point.
template <int Points>
struct LocalVector {
  static constexpr int size = Points;

  constexpr double& operator[](int i) { return values[i]; }
  constexpr double operator[](int i) const { return values[i]; }

  double values[size] = {};
};

/// In a symmetric matrix (i, j) and (j, i) are one and the same term.
template <int Rows, int Cols = Rows, bool Symmetric = false>
struct LocalMatrix {
  using Layout = TermLayout<Rows, Cols, Symmetric>;
  static constexpr int size = Rows * Cols;

  static constexpr int index(int i, int j) { return Symmetric && i > j ? j * Cols + i : i * Cols + j; }
  constexpr double& operator()(int i, int j) { return values[index(i, j)]; }
  constexpr double operator()(int i, int j) const { return values[index(i, j)]; }

  /// Makes each diagonal term minus the rest of its row.
  constexpr void complete_rows() {
    unrolled<Layout::diagonals>([&](int i) {
      double rest = empty_sum;
      unrolled<Cols>([&](int j) { rest += j != i ? (*this)(i, j) : empty_sum; });
      (*this)(i, i) = -rest;
    });
  }

  /// Makes each diagonal term minus the rest of its column.
  constexpr void complete_columns() {
    unrolled<Layout::diagonals>([&](int j) {
      double rest = empty_sum;
      unrolled<Rows>([&](int i) { rest += i != j ? (*this)(i, j) : empty_sum; });
      (*this)(j, j) = -rest;
    });
  }

  /// Clears the off-diagonal terms that have the sign of `xmul`, and keeps the row sums zero.
  constexpr void make_monotone(double xmul) {
    unrolled<size>([&](int k) { values[k] = xmul > 0 ? std::min(values[k], 0.0) : std::max(values[k], 0.0); });
    complete_rows();
  }

  double values[size] = {};
};

template <int Points>
using SymmetricLocalMatrix = LocalMatrix<Points, Points, true>;

}  // namespace quirval::forms
