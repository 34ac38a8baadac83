// The coastal study's tide gives every point of its level boundary a level from the constants of its file, and stops
// the run where the file holds fewer points than the boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

struct TidePointsRow {
  const char* name;
  int given;  ///< the tidal points of the file
  bool stops;
};

class CoastalTidePoints : public testing::TestWithParam<TidePointsRow> {};

// A sea 10 m deep in a mesh in degrees, 14 cells of 0.01° along its south side at 45° N, which is the level boundary:
// its 15 points are the first of the boundary, and all take the tide, 1 m of M2 at each. A file of 10 points left the
// last 5 at a level of 0 while the others swung with the tide, 0.47 m apart after three hours, and the run ended
// correctly.
TEST_P(CoastalTidePoints, GiveEveryPointOfTheLevelBoundaryItsTideOrStop) {
  const TidePointsRow& row = GetParam();
  const FlowCase sea(
      triangulate({.nx = 14, .ny = 4, .dx = 0.01, .dy = 0.005, .y0 = 45.0}), [](double, double) { return -10.0; },
      [](double, double y) { return y == 45.0 ? level_codes : wall_codes; });
  std::string tide =
      compose("1 2 3 4 5 6 7 8 9\n13.4 13.9 15 15 28.4 28.984 30 30.1 57.4\n1\n6\n0.\n0.\n{}\n", row.given);
  for (int point = 1; point <= row.given; ++point) tide += compose("{I7}{F7.3}\n       {F7.2}\n", point, 1.0, 0.0);
  write_file("Q2DFO1", tide + "2001 1 1 0 0 0\n");
  const Outcome outcome = sea.run(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nTIME STEP = 60.\nDURATION = 10800.\n"
      "GRAPHIC PERIOD = 30\nLISTING PERIOD = 30\nPRESCRIBED ELEVATIONS = 0.\nFORMATTED DATA FILE 1 = 'Q2DFO1'\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
      "quirval-coastal");
  if (row.stops) {
    EXPECT_NE(outcome.status, 0);
    EXPECT_TRUE(outcome.says("SL: MORE TIDAL POINTS ARE REQUIRED")) << outcome.tail();
    EXPECT_TRUE(outcome.says(compose("AT LEAST {I6} MUST BE GIVEN", row.given + 1))) << outcome.tail();
    return;
  }
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  double spread = 0, swing = 0;
  for (const auto& step : results.steps) {
    std::vector<double> levels;
    for (std::size_t point = 0; point < results.x.size(); ++point)
      if (std::abs(results.y[point] - 45.0) < 1e-9) levels.push_back(step.at("FREE SURFACE")[point]);
    ASSERT_EQ(levels.size(), 15U);
    const auto [low, high] = std::ranges::minmax(levels);
    spread = std::max(spread, high - low);
    swing = std::max(swing, std::abs(high));
  }
  EXPECT_LT(spread, 1e-6);
  EXPECT_GT(swing, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Rows, CoastalTidePoints,
                         testing::Values(TidePointsRow{"TooFew", 10, true}, TidePointsRow{"OneForEach", 15, false},
                                         TidePointsRow{"MoreThanTheBoundary", 20, false}),
                         [](const testing::TestParamInfo<TidePointsRow>& row_info) {
                           return std::string(row_info.param.name);
                         });

}  // namespace
}  // namespace quirval::test
