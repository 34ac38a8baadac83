/*
 * Solves small systems by factoring the matrix once and then substituting for each right-hand
 * side. ludcmp returns both factors in one matrix along with its row exchanges, and
 * lu_back_substitution needs the two together, since it repeats the exchanges on b. invmtx runs it
 * on each column of the unit matrix.
 */
#include "frame/numerics/dense_lu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr double smallest_pivot = 1e-20;

/// The inverse of each row's largest magnitude, so that pivots are compared as if all rows had one size.
std::vector<double> row_scales(const DenseMatrix& a) {
  std::vector<double> scales(a.order());
  for (int row = 0; row < a.order(); ++row) {
    double largest = 0.0;
    for (int k = 0; k < a.order(); ++k) largest = std::max(largest, std::abs(a(row, k)));
    // Stopping here also keeps the division below from meeting a zero.
    if (largest < smallest_pivot) fail("SINGULAR MATRIX IN LUDCMP");
    scales[row] = 1.0 / largest;
  }
  return scales;
}

/// Of equal candidates the last wins.
int pivot_row(const DenseMatrix& a, int column, std::span<const double> scales) {
  int best = column;
  for (int row = column + 1; row < a.order(); ++row)
    if (scales[row] * std::abs(a(row, column)) >= scales[best] * std::abs(a(best, column))) best = row;
  return best;
}

}  // namespace

LuFactors ludcmp(DenseMatrix a) {
  const int order = a.order();
  std::vector<double> scales = row_scales(a);
  std::vector<int> pivots(order);
  for (int column = 0; column < order; ++column) {
    // Rows go downwards because each one uses the entries of this column above it, which must be
    // final. Entries below the diagonal stay undivided until the pivot is chosen.
    for (int row = 0; row < order; ++row)
      for (int k = 0; k < std::min(row, column); ++k) a(row, column) -= a(row, k) * a(k, column);

    const int pivot = pivots[column] = pivot_row(a, column, scales);
    // Whole rows are exchanged, with the multipliers already stored on the left. For rows (1, 2)
    // and (3, 4), the scaled candidates are 0.5 and 0.75, so row 1 moves up; the result is (3, 4)
    // and (1/3, 2/3) with pivots {1, 1}.
    for (int k = 0; k < order; ++k) std::swap(a(pivot, k), a(column, k));
    // One direction is enough, as later columns look only at rows below this one.
    scales[pivot] = scales[column];

    if (std::abs(a(column, column)) < smallest_pivot) a(column, column) = smallest_pivot;
    for (int row = column + 1; row < order; ++row) a(row, column) /= a(column, column);
  }
  return {std::move(a), std::move(pivots)};
}

void lu_back_substitution(const LuFactors& factors, std::span<double> b) {
  const DenseMatrix& lu = factors.lu;
  for (int row = 0; row < lu.order(); ++row) {
    // Exchanges and elimination can share a loop because pivots[row] is at least row, so a later
    // exchange leaves the solved values alone.
    std::swap(b[row], b[factors.pivots[row]]);
    for (int k = 0; k < row; ++k) b[row] -= lu(row, k) * b[k];
  }
  for (int row = lu.order() - 1; row >= 0; --row) {
    for (int k = row + 1; k < lu.order(); ++k) b[row] -= lu(row, k) * b[k];
    b[row] /= lu(row, row);
  }
}

DenseMatrix invmtx(DenseMatrix a) {
  // The order is read before `a` is moved from.
  DenseMatrix inverse(a.order());
  const LuFactors factors = ludcmp(std::move(a));
  for (int column = 0; column < inverse.order(); ++column) {
    inverse(column, column) = 1.0;
    lu_back_substitution(factors, inverse.column(column));
  }
  return inverse;
}

}  // namespace quirval
