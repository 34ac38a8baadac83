// Which column of an element-by-element matrix holds which off-diagonal term.
#pragma once

#include <algorithm>

namespace quirval {

/// The numbering of the terms (i, j), i ≠ j, of an element matrix with `Rows` × `Cols` local points.
///
/// - Square: the upper triangle row by row. Unless the matrix is symmetric, the transposed terms follow in that order.
/// - Rectangular: all terms row by row.
template <int Rows, int Cols = Rows, bool Symmetric = false>
struct TermLayout {
  static_assert(!Symmetric || Rows == Cols);

  static constexpr int rows = Rows;
  static constexpr int cols = Cols;
  static constexpr bool symmetric = Symmetric;
  static constexpr int diagonals = std::min(Rows, Cols);                         ///< terms (i, i), stored apart
  static constexpr int terms = (Rows * Cols - diagonals) / (Symmetric ? 2 : 1);  ///< stored off-diagonal terms

  /// The column that holds (i, j), i ≠ j.
  static constexpr int term(int i, int j) {
    if (Rows != Cols) return i * Cols + j - (i < diagonals ? i : diagonals) - (j > i ? 1 : 0);
    return i < j ? upper_term(i, j) : upper_term(j, i) + (Symmetric ? 0 : terms / 2);
  }

  /// The local points that column `t` couples; row < col in a symmetric matrix.
  static constexpr int row(int t) { return position(t) / Cols; }
  static constexpr int col(int t) { return position(t) % Cols; }

 private:
  static constexpr int upper_term(int i, int j) { return i * (2 * Rows - i - 1) / 2 + j - i - 1; }
  static constexpr int position(int t) {
    int p = 0;
    while (p / Cols == p % Cols || term(p / Cols, p % Cols) != t) ++p;
    return p;
  }
};

}  // namespace quirval
