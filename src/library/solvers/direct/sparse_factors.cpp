/*
 * Factorises a matrix as L·D·U, supernode by supernode, and solves with the result. Each target
 * first takes the updates of the earlier supernodes waiting for it, then eliminates among its own
 * rows, and then waits in its turn for the next supernode it has to update. Finished rows are kept
 * divided by their pivot while the pivot itself stays undivided, which both the updates and the
 * substitution count on. The two phases share dense_, so calls on one object must not overlap, and
 * factorise has to come before substitute.
 */
#include "library/solvers/direct/sparse_factors.h"

#include <algorithm>
#include <numeric>

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr int none = -1;

/// A few rows of one supernode, and what each is multiplied by in the update of one or two later rows.
template <int Rows, int Targets>
struct RowGroup {
  // Each points to where position 0 of the column list would be, so that one position means the
  // same column in all rows; row r holds nothing of its own before position r.
  const double* rows[Rows];
  double factors[Targets][Rows];

  double combination(int target, int position) const {
    double sum = factors[target][0] * rows[0][position];
    for (int i = 1; i < Rows; ++i) sum += factors[target][i] * rows[i][position];
    return sum;
  }

  void add_to(double* __restrict first_sums, double* __restrict second_sums, int begin, int end) const {
    for (int q = begin; q < end; ++q) {
      const double first = combination(0, q);
      if constexpr (Targets == 2) second_sums[q] += combination(1, q);
      first_sums[q] += first;
    }
  }
};

}  // namespace

SparseFactors::SparseFactors(int points, SegmentEnds segments)
    : pattern_(dss_symbolic(points, segments)),
      first_waiting_(pattern_.supernodes()),
      next_waiting_(pattern_.supernodes()),
      next_position_(pattern_.supernodes()),
      position_of_(points),
      in_target_(points),
      dense_(2 * static_cast<std::size_t>(points)) {}

void SparseFactors::factorise(const SegmentValues& matrix) {
  load(matrix);
  std::ranges::fill(first_waiting_, none);
  // substitute leaves its vector here, whereas subtract_rows adds to the sums and needs them to
  // start at zero.
  std::ranges::fill(dense_, 0.0);
  for (int target = 0; target < pattern_.supernodes(); ++target) {
    const std::span<const int> columns = pattern_.columns_of(target);
    for (int q = 0; q < std::ssize(columns); ++q) position_of_[columns[q]] = q;
    for (int source = first_waiting_[target], next = none; source != none; source = next) {
      // Read before the update, which may put the source in another list and overwrite its link.
      next = next_waiting_[source];
      update_from(source, target);
    }
    finish_supernode(target);
  }
}

void SparseFactors::load(const SegmentValues& matrix) {
  triangles_ = matrix.symmetric() ? 1 : 2;
  // Slots that no segment fills start at zero and take the fill-in of the elimination; assign also
  // clears the factors of the previous matrix.
  for (int t = 0; t < triangles_; ++t) values_[t].assign(pattern_.row_start.back(), 0.0);
  for (int row = 0; row < pattern_.rows(); ++row)
    values_[0][pattern_.row_start[row]] = matrix.diagonal[pattern_.perm[row]];
  for (std::size_t s = 0; s < pattern_.placements.size(); ++s) {
    const auto [slot, reversed] = pattern_.placements[s];
    values_[0][slot] = reversed ? matrix.lower[s] : matrix.upper[s];
    values_[triangles_ - 1][slot] = reversed ? matrix.upper[s] : matrix.lower[s];
  }
}

/// For each of `Targets` columns k from `position` on: U(k,j) −= Σ L(k,i)·D(i)·U(i,j) for j ≥ k, over the given rows i,
/// and the same for L. The sums are made densely, several rows at a time, and scattered once.
template <int Targets>
void SparseFactors::subtract_rows(const RowRange& source, int target, int position) {
  const int end = static_cast<int>(pattern_.columns_of(source.supernode).size());
  double* const sums[2] = {dense_.data(), dense_.data() + end};
  for (int t = 0; t < triangles_; ++t) {
    const double* other = values_[triangles_ - 1 - t].data();
    int r = source.begin;
    const auto add_groups_of = [&]<int Rows>() {
      while (r + Rows <= source.end) {
        RowGroup<Rows, Targets> group;
        for (int i = 0; i < Rows; ++i, ++r) {
          const std::size_t origin = pattern_.origin(source.supernode, r);
          group.rows[i] = values_[t].data() + origin;
          // The rows are already divided by their pivot, so the pivot is multiplied back here:
          // with L(k,i) = 0.5, D(i) = 4 and U(i,j) = 0.5, the term is 1.
          for (int k = 0; k < Targets; ++k) group.factors[k][i] = other[origin + position + k] * values_[0][origin + r];
        }
        group.add_to(sums[0], sums[1], position, end);
      }
    };
    add_groups_of.template operator()<4>();
    add_groups_of.template operator()<2>();
    add_groups_of.template operator()<1>();

    for (int k = 0; k < Targets; ++k) {
      double* row = values_[t].data() + pattern_.origin(target, in_target_[position + k]);
      for (int q = position + k; q < end; ++q) row[in_target_[q]] -= sums[k][q];
      // The second column's sum at `position` lies left of its diagonal and is not scattered, but
      // it was formed too and must be cleared, as the next call expects zeros.
      std::fill(sums[k] + position, sums[k] + end, 0.0);
    }
  }
}

void SparseFactors::update_from(int source, int target) {
  const std::span<const int> columns = pattern_.columns_of(source);
  const int end = static_cast<int>(columns.size());
  int position = next_position_[source];
  // position_of_ is not cleared between targets, so this relies on every remaining column of the
  // source being in the target's list too; otherwise a position from an earlier target would be
  // read.
  for (int q = position; q < end; ++q) in_target_[q] = position_of_[columns[q]];

  const auto is_target_row = [&](int q) { return q < end && in_target_[q] < pattern_.width(target); };
  const RowRange rows{source, 0, pattern_.width(source)};
  // Positions increase along the list, so if the second of a pair is a row of the target, the
  // first is as well. Three such rows make one pair and one single.
  for (; is_target_row(position + 1); position += 2) subtract_rows<2>(rows, target, position);
  if (is_target_row(position)) subtract_rows<1>(rows, target, position++);
  queue_for_next_target(source, position);
}

/// Eliminates within a supernode that has had all its updates from earlier ones.
void SparseFactors::finish_supernode(int supernode) {
  const int width = pattern_.width(supernode);
  std::iota(in_target_.begin(), in_target_.begin() + std::ssize(pattern_.columns_of(supernode)), 0);
  int r = 0;
  // With a width of 5, rows 0 and 1 are finished first, rows 2 and 3 then take both in one pass,
  // and row 4 takes the four before it. Within a pair, the second row still needs the finished
  // first.
  for (; r + 1 < width; r += 2) {
    if (r > 0) subtract_rows<2>({supernode, 0, r}, supernode, r);
    divide_by_pivot(supernode, r);
    subtract_rows<1>({supernode, r, r + 1}, supernode, r + 1);
    divide_by_pivot(supernode, r + 1);
  }
  if (r < width) {
    if (r > 0) subtract_rows<1>({supernode, 0, r}, supernode, r);
    divide_by_pivot(supernode, r);
  }
  queue_for_next_target(supernode, width);
}

void SparseFactors::divide_by_pivot(int supernode, int r) {
  const int row = pattern_.first_row[supernode] + r;
  const double pivot = values_[0][pattern_.row_start[row]];
  if (pivot == 0.0)
    fail({.fr = "MATRICE AVEC PIVOT NUL A LA LIGNE\n{I11}", .en = "MATRIX WITH ZERO PIVOT AT ROW\n{I11}"}, row + 1);
  const double inverse = 1.0 / pivot;
  for (int t = 0; t < triangles_; ++t)
    for (std::size_t slot = pattern_.row_start[row] + 1; slot < pattern_.row_start[row + 1]; ++slot)
      values_[t][slot] *= inverse;
}

void SparseFactors::queue_for_next_target(int supernode, int position) {
  const std::span<const int> columns = pattern_.columns_of(supernode);
  if (position == std::ssize(columns)) return;
  const int target = pattern_.supernode_of[columns[position]];
  next_position_[supernode] = position;
  next_waiting_[supernode] = first_waiting_[target];
  first_waiting_[target] = supernode;
}

void SparseFactors::substitute(std::span<double> x, std::span<const double> b) {
  for (int row = 0; row < pattern_.rows(); ++row) dense_[row] = b[pattern_.perm[row]];

  for (int supernode = 0; supernode < pattern_.supernodes(); ++supernode) {
    const std::span<const int> columns = pattern_.columns_of(supernode);
    for (int r = 0; r < pattern_.width(supernode); ++r) {
      const std::size_t origin = pattern_.origin(supernode, r);
      const double* lower = values_[triangles_ - 1].data() + origin;
      const double value = dense_[columns[r]];
      // L has a unit diagonal, so the value is used before its division by the pivot. For rows (4
      // 2) and (2 3), whose pivots are 4 and 2, and B = (8, 6): 6 − 0.5·8 = 2, then 8/4 = 2 and
      // 2/2 = 1, and the backward pass gives 2 − 0.5·1 = 1.5.
      for (std::size_t q = r + 1; q < columns.size(); ++q) dense_[columns[q]] -= lower[q] * value;
      dense_[columns[r]] = value / values_[0][origin + r];
    }
  }

  for (int supernode = pattern_.supernodes() - 1; supernode >= 0; --supernode) {
    const std::span<const int> columns = pattern_.columns_of(supernode);
    for (int r = pattern_.width(supernode) - 1; r >= 0; --r) {
      const double* upper = values_[0].data() + pattern_.origin(supernode, r);
      double value = dense_[columns[r]];
      for (std::size_t q = r + 1; q < columns.size(); ++q) value -= upper[q] * dense_[columns[q]];
      x[pattern_.perm[columns[r]]] = dense_[columns[r]] = value;
    }
  }
}

}  // namespace quirval
