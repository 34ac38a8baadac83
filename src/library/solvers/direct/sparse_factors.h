// Sparse Gaussian elimination without pivoting.
#pragma once

#include <span>
#include <vector>

#include "library/solvers/direct/factor_pattern.h"

namespace quirval {

/// The values of a square matrix in segment storage.
struct SegmentValues {
  std::span<const double> diagonal;
  std::span<const double> upper;  ///< the terms (first end, second end)
  std::span<const double> lower;  ///< the terms (second end, first end); the same array for a symmetric matrix

  bool symmetric() const { return upper.data() == lower.data(); }
};

/// The factors L·D·U of the matrices that share one set of segments. The ordering and the pattern are found once.
class SparseFactors {
 public:
  SparseFactors(int points, SegmentEnds segments);

  /// `DSS_SYM_NUMERIC` and `DSS_NSYM_NUMERIC`. A pivot that is exactly zero stops the run.
  void factorise(const SegmentValues& matrix);

  /// X = A⁻¹·B for the matrix last factorised. `x` may be `b`.
  void substitute(std::span<double> x, std::span<const double> b);

 private:
  /// Some of the rows of a supernode, counted from its first.
  struct RowRange {
    int supernode = 0;
    int begin = 0;
    int end = 0;
  };

  void load(const SegmentValues& matrix);
  void update_from(int source, int target);
  void finish_supernode(int supernode);
  void queue_for_next_target(int supernode, int position);
  void divide_by_pivot(int supernode, int r);
  template <int Targets>
  void subtract_rows(const RowRange& source, int target, int position);

  FactorPattern pattern_;
  /// U by rows, with the pivots on its diagonal; then, unless the matrix is symmetric, L by columns.
  std::vector<double> values_[2];
  int triangles_ = 1;

  /// A finished supernode waits in the list of the next supernode that it has to update.
  std::vector<int> first_waiting_;
  std::vector<int> next_waiting_;
  std::vector<int> next_position_;  ///< in its own columns, of the first that it has not yet updated

  std::vector<int> position_of_;  ///< of each column in the list of the supernode being computed
  std::vector<int> in_target_;    ///< the same for each position in the list of the one that updates it
  std::vector<double> dense_;     ///< the sums of one update, or the vector being substituted
};

}  // namespace quirval
