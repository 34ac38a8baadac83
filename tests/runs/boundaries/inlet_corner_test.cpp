// A discharge inlet across a whole side, whose end points are the corners of the walls beside it, on irregular meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A uniform flow from its normal depth through a discharge inlet at x = 0 whose two end points are walls, its level
/// held at x = `length`.
struct Row {
  double length = 200, width = 10, cell = 2;   ///< m
  double slope = 2e-3, unit_discharge = 0.01;  ///< m²/s
  int treatment = 2, law = 3;
  double coefficient = 20, normal_depth = 0.06746;  ///< m, for the law and the coefficient
  double step = 60;                                 ///< s
  int profile = 1;                                  ///< of the inlet
};

/// `row` in a channel 2000 m by 100 m of 20 m cells, on a slope of 1e-3, 100 m³/s entering.
Row in_channel(Row row) {
  row.length = 2000, row.width = 100, row.cell = 20, row.slope = 1e-3, row.unit_discharge = 1;
  return row;
}

// The inlet's corners run on along their walls: the segment between a corner and the inlet's first point carries
// that point's velocity in up to the wall, as the uniform flow does. With the velocity falling to nothing at the
// corner, the inlet took its discharge over its width less one cell, its points carried n/(n − 1) of the unit
// discharge of n cells, and its corners dipped 6 to 17 % below the normal depth at every step, with both treatments.
TEST(InletCorners, HoldTheNormalDepthWhereTheInletsEndsAreWalls) {
  // Strickler 20 and Nikuradse with a roughness of 5 cm give 6.746 and 5.164 cm on the sheet, five cells across;
  // Strickler 40 and Nikuradse with 4.125 cm 0.8686 and 0.8243 m in the channel of 20 m cells.
  const Row rows[] = {
      {.treatment = 1, .step = 5},
      {.treatment = 1, .law = 5, .coefficient = 0.05, .normal_depth = 0.05164, .step = 5},
      {.treatment = 1, .step = 60},
      {.treatment = 1, .law = 5, .coefficient = 0.05, .normal_depth = 0.05164, .step = 60},
      {.treatment = 2, .step = 5},
      {.treatment = 2, .law = 5, .coefficient = 0.05, .normal_depth = 0.05164, .step = 5},
      {.treatment = 2, .step = 60},
      {.treatment = 2, .law = 5, .coefficient = 0.05, .normal_depth = 0.05164, .step = 60, .profile = 4},
      // Twenty cells across.
      {.width = 40, .treatment = 1, .step = 60},
      in_channel({.treatment = 2, .coefficient = 40, .normal_depth = 0.8686, .step = 5, .profile = 4}),
      in_channel({.treatment = 1, .law = 5, .coefficient = 0.04125, .normal_depth = 0.8243, .step = 100}),
      in_channel({.treatment = 2, .law = 5, .coefficient = 0.04125, .normal_depth = 0.8243, .step = 100, .profile = 4}),
  };
  for (const Row& row : rows) {
    const FlowCase reach(
        irregular_reach(row.length, row.width, row.cell),
        [row](double x, double) { return row.slope * (row.length - x); },
        [row](double x, double y) {
          if (x == row.length) return level_codes;
          return x == 0 && y > 0 && y < row.width ? discharge_codes : wall_codes;
        });
    const double duration = 10800;
    const std::string steering = compose(
        "INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = {F8.5}\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
        "TIME STEP = {}\nDURATION = {}\nGRAPHIC PERIOD = {}\nPRESCRIBED ELEVATIONS = {F8.5} ; 0.\n"
        "PRESCRIBED FLOWRATES = 0. ; {F9.4}\nVELOCITY PROFILES = 1 ; {}\nLAW OF BOTTOM FRICTION = {}\n"
        "FRICTION COEFFICIENT = {F8.5}\n",
        row.normal_depth, row.treatment, row.step, duration, static_cast<int>(std::lround(1800 / row.step)),
        row.normal_depth, row.unit_discharge * row.width, row.profile, row.law, row.coefficient);
    const Outcome outcome = reach.run(steering);
    ASSERT_TRUE(outcome.correct()) << steering << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times.back(), duration) << steering;
    // Over the last hour, once the flow from rest has settled: the depth everywhere, and the unit discharge that each
    // point of the inlet, the corners among them, carries in.
    const std::vector<int> inlet = points_at_x(results, 0);
    double departure = 0, inflow = 0;
    for (std::size_t k = results.steps.size() - 3; k < results.steps.size(); ++k) {
      const std::vector<double>&depth = results.steps[k].at("WATER DEPTH"), &u = results.steps[k].at("VELOCITY U");
      for (const double h : depth) departure = std::max(departure, std::abs(h / row.normal_depth - 1));
      for (const int point : inlet)
        inflow = std::max(inflow, std::abs(depth[point] * u[point] / row.unit_discharge - 1));
    }
    EXPECT_LT(departure, 0.005) << steering;
    EXPECT_LT(inflow, 0.005) << steering;
  }
}

}  // namespace
}  // namespace quirval::test
