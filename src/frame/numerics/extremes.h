// The extreme value of an array, and where it is. The first of equal extremes wins.
#pragma once

#include <span>

namespace quirval {

struct Extreme {
  double value = 0.0;
  int index = 0;
};

/// An empty array gives 0 at index 0.
Extreme max_and_index(std::span<const double> values);
Extreme min_and_index(std::span<const double> values);

/// The largest |a − b| over the values of `a`, or −1 if there are none. A difference that is not a number is passed
/// over.
Extreme max_abs_difference(std::span<const double> a, std::span<const double> b);

}  // namespace quirval
