// A square matrix repacked for the many products of one solve.
#pragma once

#include <span>
#include <vector>

#include "library/objects/matrix.h"
#include "library/solvers/term_cells.h"

namespace quirval {

/// Off-diagonal entries in slices of four rows. A slice holds the first entry of each of its rows, then the second,
/// and so on, with zeros where a row is shorter than the longest. A product then only gathers, into four independent
/// sums.
struct SlicedPattern {
  static constexpr int height = 4;

  SlicedPattern(int rows, const TermCells& cells);

  std::vector<int> slice_start;  ///< the first slot of each slice, and one more entry for the end
  std::vector<int> columns;      ///< of each slot

  struct PairSlots {
    int upper = 0;
    int lower = 0;
  };
  std::vector<PairSlots> slots;  ///< where the terms go, pair after pair and within a pair cell after cell
};

class SlicedMatrix {
 public:
  /// Takes the off-diagonal terms of `matrix`, or of its transpose. The diagonal and the pattern are only borrowed.
  void pack(const Matrix& matrix, const TermCells& cells, const SlicedPattern& pattern, Sense sense);

  /// X = A·Y, with X and Y distinct. Returns Y·X, which costs next to nothing here.
  double multiply(std::span<double> x, std::span<const double> y) const;

 private:
  template <class Diagonal>
  double multiply(std::span<double> x, const double* y, Diagonal diagonal) const;

  const Matrix* matrix_ = nullptr;
  const SlicedPattern* pattern_ = nullptr;
  std::vector<double> values_;
};

}  // namespace quirval
