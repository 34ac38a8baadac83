/*
 * Lays out the neighbours of each row in slices, gathers element or segment terms into that
 * layout, and multiplies with the result. The layout depends on the cells alone, so matrices on
 * the same cells, and their transposes, can share it. `pack` must receive the cells the pattern
 * was built from, because it consumes the slots in the order in which they were recorded. The
 * matrix and the pattern must outlive the products, which still read them.
 */
#include "library/solvers/product/sliced_matrix.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "library/objects/sums.h"

namespace quirval {
namespace {

constexpr int height = SlicedPattern::height;

// The visiting order is a contract with `pack`: pairs outside, cells inside. Three corners give
// (0, 1), (0, 2), (1, 2).
template <class Visit>
void for_each_pair(const TermCells& cells, Visit visit) {
  for (int i = 0; i < cells.corners; ++i)
    for (int j = i + 1; j < cells.corners; ++j)
      for (int cell = 0; cell < cells.count; ++cell) visit(cells.points(cell, i), cells.points(cell, j));
}

/// The distinct columns of each row, in increasing order.
class RowLists {
 public:
  // Counts are stored one place further on, so that the running sum turns them into offsets: rows
  // with 2, 1 and 3 entries give 0, 2, 3, 6.
  RowLists(int rows, const TermCells& cells) : start_(rows + 1) {
    for_each_pair(cells, [&](int first, int second) {
      ++start_[first + 1];
      ++start_[second + 1];
    });
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
    // `end_` first serves as the write position of each row and reaches the row's end once all
    // pairs are entered.
    end_ = start_;
    columns_.resize(start_.back());
    for_each_pair(cells, [&](int first, int second) {
      columns_[end_[first]++] = second;
      columns_[end_[second]++] = first;
    });
    const auto all = columns_.begin();
    for (int row = 0; row < rows; ++row) {
      std::sort(all + start_[row], all + end_[row]);
      // Cells that share a side enter the same neighbour more than once. Dropping the repeats
      // pulls the end back and leaves a gap before the next row, whose start does not move.
      end_[row] = static_cast<int>(std::unique(all + start_[row], all + end_[row]) - all);
    }
  }

  std::span<const int> operator[](int row) const {
    return {columns_.data() + start_[row], columns_.data() + end_[row]};
  }

 private:
  std::vector<int> start_;
  std::vector<int> end_;
  std::vector<int> columns_;
};

}  // namespace

SlicedPattern::SlicedPattern(int rows, const TermCells& cells) : slice_start{0} {
  const RowLists lists(rows, cells);
  for (int top = 0; top < rows; top += height) {
    const int lanes = std::min(height, rows - top);
    std::size_t longest = 0;
    for (int lane = 0; lane < lanes; ++lane) longest = std::max(longest, lists[top + lane].size());
    // Empty slots name column `top`, an index that exists, so the product can read Y there and
    // multiply it by zero.
    for (std::size_t k = 0; k < longest; ++k)
      for (int lane = 0; lane < height; ++lane)
        columns.push_back(lane < lanes && k < lists[top + lane].size() ? lists[top + lane][k] : top);
    slice_start.push_back(static_cast<int>(columns.size()));
  }
  columns.shrink_to_fit();

  // Row 6 is lane 2 of slice 1. If that slice starts at slot 12 and the column is the third of the
  // row, the slot is 12 + 2·4 + 2 = 22. The search finds the column because each pair was entered
  // from both ends.
  const auto slot = [&](int row, int column) {
    const int k = static_cast<int>(std::ranges::lower_bound(lists[row], column) - lists[row].begin());
    return slice_start[row / height] + k * height + row % height;
  };
  slots.reserve(static_cast<std::size_t>(cells.pairs()) * cells.count);
  for_each_pair(cells, [&](int first, int second) { slots.push_back({slot(first, second), slot(second, first)}); });
}

void SlicedMatrix::pack(const Matrix& matrix, const TermCells& cells, const SlicedPattern& pattern, Sense sense) {
  matrix_ = &matrix;
  pattern_ = &pattern;
  // Values from an earlier call may remain, but `multiply` tests the same kind and does not read
  // them.
  if (matrix.offdiag_kind == OffDiagonalKind::zero) return;

  values_.assign(pattern.columns.size(), 0.0);
  const Half above = upper_half(sense);
  auto slot = pattern.slots.begin();
  for (int pair = 0; pair < cells.pairs(); ++pair) {
    const double* upper = terms_of(matrix, cells, above, pair);
    const double* lower = terms_of(matrix, cells, opposite(above), pair);
    for (int cell = 0; cell < cells.count; ++cell, ++slot) {
      // Terms of different cells can share a slot, so they are added up.
      values_[slot->upper] += upper[cell];
      values_[slot->lower] += lower[cell];
    }
  }
}

template <class Diagonal>
double SlicedMatrix::multiply(std::span<double> x, const double* __restrict y, Diagonal diagonal) const {
  if (matrix_->offdiag_kind == OffDiagonalKind::zero)
    return sum_of(x.size(), [&](std::size_t row) { return y[row] * (x[row] = diagonal(row) * y[row]); });

  const int* start = pattern_->slice_start.data();
  const int* columns = pattern_->columns.data();
  const double* values = values_.data();
  double* __restrict result = x.data();
  std::array<double, height> dot{};
  // All four lanes are computed, but only `lanes` rows are written. Ten rows make two whole slices
  // and a last one with two lanes.
  const auto multiply_slice = [&](std::size_t slice, std::size_t lanes) {
    std::array<double, height> sum{};
    for (std::ptrdiff_t slot = start[slice]; slot < start[slice + 1]; slot += height)
      for (int lane = 0; lane < height; ++lane) sum[lane] += values[slot + lane] * y[columns[slot + lane]];
    for (std::size_t lane = 0, row = slice * height; lane < lanes; ++lane, ++row) {
      result[row] = sum[lane] + diagonal(row) * y[row];
      dot[lane] += y[row] * result[row];
    }
  };
  const std::size_t whole_slices = x.size() / height;
  for (std::size_t slice = 0; slice < whole_slices; ++slice) multiply_slice(slice, height);
  if (x.size() % height != 0) multiply_slice(whole_slices, x.size() % height);
  return (dot[0] + dot[2]) + (dot[1] + dot[3]);
}

double SlicedMatrix::multiply(std::span<double> x, std::span<const double> y) const {
  // Choosing the diagonal here keeps the test out of the loop over the rows.
  switch (matrix_->diag_kind) {
    case DiagonalKind::identity: return multiply(x, y.data(), [](std::size_t) { return 1.0; });
    case DiagonalKind::zero: return multiply(x, y.data(), [](std::size_t) { return 0.0; });
    default: return multiply(x, y.data(), [values = matrix_->diag.data()](std::size_t row) { return values[row]; });
  }
}

}  // namespace quirval
