// Cube roots of the depths, kept from one use to the next.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

namespace quirval::hydro {

/// The friction of a step takes the cube root of the depths that the finite-volume update of the step before gave,
/// and took the root of. The root is taken again only for a depth that has changed, so the value is the same.
class CubeRoots {
 public:
  /// Makes room for `count` points, and forgets all roots if the count changes.
  void fit(std::size_t count) {
    if (kept_.size() != count) kept_.assign(count, {});
  }

  /// ∛h, kept for `point` until it is asked with another depth.
  double at(int point, double h) {
    Kept& kept = kept_[point];
    if (kept.depth != h) kept = {h, std::cbrt(h)};
    return kept.root;
  }

 private:
  struct Kept {
    double depth = std::numeric_limits<double>::quiet_NaN();  ///< no depth equals it
    double root = 0.0;
  };
  std::vector<Kept> kept_;
};

}  // namespace quirval::hydro
