// The line that passes under the wet points of a boundary and stands highest at their middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hydro/boundaries/prescribed_values.h"

namespace quirval::hydro {
namespace {

struct Point {
  double along, height;  ///< m from the middle, m
};

/// The highest line under `points` at the middle, for each rise: min over the points of height − rise · along.
std::vector<double> heights_under(const std::vector<Point>& points, const std::vector<double>& rises) {
  double lowest = 1e99;
  for (const Point& point : points) lowest = std::min(lowest, point.height - rises[0] * point.along);
  return {lowest};
}

TEST(WetSurface, TheLineRestsOnTwoPointsOnEitherSideOfTheMiddleHoweverSteep) {
  const struct {
    const char* what;
    std::vector<Point> points;
    double rise;  ///< of the lower hull of the points at the middle
  } cases[] = {
      {"a level surface", {{-20, 1.5}, {-10, 1.5}, {10, 1.5}, {20, 1.5}}, 0.0},
      {"a surface that falls with a river at 1 %", {{-20, 0.2}, {-10, 0.1}, {10, -0.1}, {20, -0.2}}, -0.01},
      // A film on a bank that rises at 1 in 3 beside the water; the middle of the wet points lies on the bank.
      {"a bank of 1 in 3",
       {{-30, 0.0}, {-25, 0.0}, {5, 30 / 3.0}, {10, 35 / 3.0}, {15, 40 / 3.0}, {25, 50 / 3.0}},
       1.0 / 3.0},
      {"a wall of water 2 m high over 1 m", {{-0.5, 0.0}, {0.5, 2.0}}, 2.0},
      // Above the hull: the edge from (−10, 0) to (20, 3) passes under (0, 5).
      {"a point that stands above the line", {{-10, 0.0}, {0, 5.0}, {20, 3.0}}, 0.1},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.what);
    double top = -1e99, bottom = 1e99, span = 0;
    for (const Point& point : row.points)
      top = std::max(top, point.height), bottom = std::min(bottom, point.height),
      span = std::max(span, std::abs(point.along));
    const std::vector<double> found = highest_rises(
        [&](const std::vector<double>& rises) { return heights_under(row.points, rises); }, {span}, {top - bottom});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0], row.rise, 1e-8 * std::max(1.0, std::abs(row.rise)));
  }
}

}  // namespace
}  // namespace quirval::hydro
