// A lake at rest on a sloping bed between a level boundary at its own level and a discharge boundary that lets
// nothing through stays at rest by every finite-volume scheme: the faces of the two boundaries pass the pressure of
// the water beside them as the inner faces do, and no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// m: the bed falls by 0.2 % along the 400 m of the lake and rises by 1 % across its 40 m, so that the depth at both
/// boundaries changes from point to point: 0.3–0.7 m at x = 0, 1.1–1.5 m at x = 400.
double bed(double x, double y) { return 0.5 - 0.002 * x + 0.01 * y; }

struct Row {
  const char* name;
  int scheme;
  bool level_at_the_inlet;  ///< the level boundary at x = 0 and the closed discharge boundary at x = 400, else the
                            ///< other way round
};

class FiniteVolumeLakeAtRest : public testing::TestWithParam<Row> {};

TEST_P(FiniteVolumeLakeAtRest, StaysAtRestBesideItsBoundaries) {
  const Row& row = GetParam();
  const FlowCase lake{
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      bed, [level_at_the_inlet = row.level_at_the_inlet](double x, double) {
        if (x == 0) return level_at_the_inlet ? level_codes : discharge_codes;
        if (x == 400) return level_at_the_inlet ? discharge_codes : level_codes;
        return wall_codes;
      }};
  // The contour numbers the boundary at x = 400 first.
  const Outcome outcome = lake.run(compose(
      "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
      "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 300.\nGRAPHIC PERIOD = 50\nLISTING PERIOD = 50\n"
      "MASS BALANCE = YES\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\n"
      "PRESCRIBED ELEVATIONS = {}\nPRESCRIBED FLOWRATES = 0. ; 0.\nLAW OF BOTTOM FRICTION = 0\n",
      row.scheme, row.level_at_the_inlet ? "0. ; 1." : "1. ; 0."));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 300, 1e-6);
  ASSERT_GT(results.steps.size(), 3U);
  double fastest = 0, furthest = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>&depth = step.at("WATER DEPTH"), &u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    for (std::size_t point = 0; point < depth.size(); ++point) {
      fastest = std::max(fastest, std::hypot(u[point], v[point]));
      furthest = std::max(furthest, std::abs(depth[point] + bed(results.x[point], results.y[point]) - 1.0));
    }
  }
  EXPECT_LT(fastest, 1e-12);
  EXPECT_LT(furthest, 1e-12);
  EXPECT_NEAR(lake.integral(results.last("WATER DEPTH")), lake.integral(results.steps.front().at("WATER DEPTH")), 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Rows, FiniteVolumeLakeAtRest,
                         testing::Values(Row{"Roe", 0, false}, Row{"RoeLevelInlet", 0, true}, Row{"Kinetic", 1, false},
                                         Row{"KineticLevelInlet", 1, true}, Row{"SecondOrderKinetic", 2, false},
                                         Row{"SecondOrderKineticLevelInlet", 2, true}, Row{"Zokagoa", 3, false},
                                         Row{"ZokagoaLevelInlet", 3, true}, Row{"Tchamen", 4, false},
                                         Row{"TchamenLevelInlet", 4, true}, Row{"Hllc", 5, false},
                                         Row{"HllcLevelInlet", 5, true}, Row{"Waf", 6, false},
                                         Row{"WafLevelInlet", 6, true}),
                         [](const testing::TestParamInfo<Row>& row_info) { return std::string(row_info.param.name); });

}  // namespace
}  // namespace quirval::test
