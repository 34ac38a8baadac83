// Small dense systems: LU factors with implicit partial pivoting.
#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

namespace quirval {

/// A square matrix, stored column after column. It starts as zeros.
class DenseMatrix {
 public:
  explicit DenseMatrix(int order = 0) : order_(order), values_(static_cast<std::size_t>(order) * order) {}

  int order() const { return order_; }
  double& operator()(int row, int k) { return values_[position(row, k)]; }
  double operator()(int row, int k) const { return values_[position(row, k)]; }
  std::span<double> column(int k) { return {&(*this)(0, k), static_cast<std::size_t>(order_)}; }

 private:
  std::size_t position(int row, int k) const {
    assert(row >= 0 && row < order_ && k >= 0 && k < order_);
    return static_cast<std::size_t>(k) * order_ + row;
  }

  int order_;
  std::vector<double> values_;
};

struct LuFactors {
  DenseMatrix lu;           ///< L below the diagonal, without its unit diagonal, and U
  std::vector<int> pivots;  ///< the row that was exchanged with each row
};

/// Crout's method. A row of zeros stops the run; any other pivot below 1e-20 is replaced by 1e-20.
LuFactors ludcmp(DenseMatrix a);

/// Replaces `b` by the solution of A x = b.
void lu_back_substitution(const LuFactors& factors, std::span<double> b);

/// The inverse of `a`.
DenseMatrix invmtx(DenseMatrix a);

}  // namespace quirval
