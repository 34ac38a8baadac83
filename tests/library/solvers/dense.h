// Dense algebra, against which the solvers are checked.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <vector>

namespace quirval::test {

using Values = std::vector<double>;

struct Dense {
  Dense(int row_count, int column_count) : rows(row_count), columns(column_count), terms(rows * columns) {}
  double& operator()(int i, int j) { return terms[i * columns + j]; }
  double operator()(int i, int j) const { return terms[i * columns + j]; }

  Values times(std::span<const double> y) const {
    Values x(rows);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) x[i] += (*this)(i, j) * y[j];
    return x;
  }

  Dense transposed() const {
    Dense result(columns, rows);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) result(j, i) = (*this)(i, j);
    return result;
  }

  int rows;
  int columns;
  Values terms;
};

/// Gauss-Jordan elimination, for matrices that need no pivoting.
inline Values dense_solution(Dense a, Values b) {
  for (int k = 0; k < a.rows; ++k) {
    for (int i = 0; i < a.rows; ++i) {
      if (i == k) continue;
      const double ratio = a(i, k) / a(k, k);
      for (int j = k; j < a.rows; ++j) a(i, j) -= ratio * a(k, j);
      b[i] -= ratio * b[k];
    }
  }
  for (int i = 0; i < a.rows; ++i) b[i] /= a(i, i);
  return b;
}

/// The largest difference; infinite if either holds a not-a-number.
inline double distance(std::span<const double> x, std::span<const double> y) {
  double largest = x.size() == y.size() ? 0.0 : HUGE_VAL;
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    largest = std::max(largest, std::isnan(x[i] - y[i]) ? HUGE_VAL : std::abs(x[i] - y[i]));
  return largest;
}

/// Numbers between −1 and 1 that are the same on every platform.
class Noise {
 public:
  double operator()() { return static_cast<double>(engine_()) / 2147483648.0 - 1.0; }
  Values values(int count) {
    Values result(count);
    for (double& value : result) value = (*this)();
    return result;
  }

 private:
  std::mt19937 engine_{7};
};

}  // namespace quirval::test
