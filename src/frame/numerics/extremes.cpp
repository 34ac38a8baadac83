/*
 * Finds an extreme value and its index in one pass over the array.
 */
#include "frame/numerics/extremes.h"

#include <algorithm>
#include <cmath>

namespace quirval {
namespace {

Extreme extreme_at(std::span<const double>::iterator place, std::span<const double> values) {
  // For an empty array `place` is the end and must not be dereferenced.
  if (values.empty()) return {};
  return {*place, static_cast<int>(place - values.begin())};
}

}  // namespace

Extreme max_and_index(std::span<const double> values) { return extreme_at(std::ranges::max_element(values), values); }

Extreme min_and_index(std::span<const double> values) { return extreme_at(std::ranges::min_element(values), values); }

Extreme max_abs_difference(std::span<const double> a, std::span<const double> b) {
  // Starting below zero lets a difference of 0 count, so equal arrays give 0 at index 0. `b` must
  // be at least as long as `a`.
  Extreme largest{.value = -1.0};
  for (int k = 0; k < std::ssize(a); ++k)
    if (const double difference = std::abs(a[k] - b[k]); difference > largest.value) largest = {difference, k};
  return largest;
}

}  // namespace quirval
