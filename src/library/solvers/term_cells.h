// One view of both storages of a square matrix: a segment is an element of two points.
#pragma once

#include <cstddef>

#include "library/objects/matrix.h"

namespace quirval {

struct FeMesh;

/// The elements or the segments by which off-diagonal terms are stored, in the order of `TermLayout<corners>`.
struct TermCells {
  const IntVector& points;  ///< `points(cell, corner)`
  int count = 0;
  int corners = 0;

  int pairs() const { return corners * (corners - 1) / 2; }
};

TermCells cells_of(const Matrix& matrix, const FeMesh& mesh);

/// The term (point, point), whatever the kind of the diagonal.
inline double diagonal_term(const Matrix& matrix, int point) {
  if (matrix.diag_kind == DiagonalKind::general) return matrix.diag[point];
  return matrix.diag_kind == DiagonalKind::identity ? 1.0 : 0.0;
}

/// Whether any off-diagonal terms are stored.
inline bool has_terms(const Matrix& matrix) {
  return matrix.offdiag_kind == OffDiagonalKind::general || matrix.offdiag_kind == OffDiagonalKind::symmetric;
}

/// The terms (i, j) with i < j, in local numbers, or the terms (j, i).
enum class Half { upper, lower };

constexpr Half opposite(Half half) { return half == Half::upper ? Half::lower : Half::upper; }

/// Whether a matrix is applied as it is or transposed.
enum class Sense { direct, transposed };

/// The half that holds the upper terms of the matrix as it is applied.
constexpr Half upper_half(Sense sense) { return sense == Sense::direct ? Half::upper : Half::lower; }

/// The values, cell after cell, of one term of a pair of corners. A symmetric matrix has the same in both halves.
template <class MatrixType>
auto* terms_of(MatrixType& matrix, const TermCells& cells, Half half, int pair) {
  const int term = half == Half::lower && matrix.offdiag_kind == OffDiagonalKind::general ? cells.pairs() + pair : pair;
  if (matrix.storage_mode == StorageMode::by_element) return matrix.offdiag.column(term).data();
  return matrix.offdiag.data() + static_cast<std::size_t>(term) * cells.count;
}

}  // namespace quirval
