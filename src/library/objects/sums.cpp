/*
 * Builds sums and scalar products on sum_of, passing it the term for one index, so that they share
 * its fixed order of addition.
 */
#include "library/objects/sums.h"

namespace quirval {

double sum_values(std::span<const double> x) {
  return sum_of(x.size(), [&](std::size_t i) { return x[i]; });
}

double sum_xy(std::span<const double> x, std::span<const double> y) {
  return sum_of(x.size(), [&](std::size_t i) { return x[i] * y[i]; });
}

double sum_xyz(std::span<const double> x, std::span<const double> y, std::span<const double> z) {
  return sum_of(x.size(), [&](std::size_t i) { return x[i] * y[i] * z[i]; });
}

double ixor_sum(const Vector& x) {
  double sum = 0.0;
  // Each column is summed by itself, because the stride between columns may exceed their length.
  for (int k = 0; k < x.columns(); ++k) sum += sum_values(x.column(k));
  return sum;
}

double dots(const Vector& x, const Vector& y) { return sum_xy(x, y); }

// The members of `x` set the count, so `y` needs at least as many.
double dots(const Block& x, const Block& y) {
  double sum = 0.0;
  for (int k = 0; k < x.size(); ++k) sum += dots(x[k], y[k]);
  return sum;
}

}  // namespace quirval
