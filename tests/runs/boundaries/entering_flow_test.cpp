// Water that enters through a liquid boundary, a tide through a level and a bore through a discharge, stays smooth
// along that boundary, with the default keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/format.h"
#include "irregular_channel.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

/// 2000 m by 100 m in 20 m cells, jittered, cut at random and shuffled, 5 m deep at rest; the east side holds a level.
constexpr double basin_length = 2000;

FlowCase basin(const BoundaryCodes& west) {
  return {irregular_channel(100), [](double, double) { return -5.0; },
          [=](double x, double) { return x == 0              ? west
                                         : x == basin_length ? level_codes
                                                             : wall_codes; }};
}

const std::string basin_steering =
    "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
    "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nLISTING PERIOD = 100000\n";

void write_tide() {
  std::string levels = "T SL(1)\ns m\n";
  for (int time = 0; time <= 7200; time += 60)
    levels += compose("{} {F10.6}\n", time, 0.5 * std::sin(2 * std::numbers::pi * time / 3600));
  write_file("Q2DIMP", levels);
}

const std::string tide_steering = "TIME STEP = 10.\nDURATION = 7200.\n";

// A tide of 0.5 m and one hour, two periods, through the level boundary: the currents along it, of about 0.5 m/s,
// vary from point to point by 0.3 % of that; the test allows 1 % of 0.6 m/s, with either treatment of the linear
// system. The coupled one drove the velocity at the corners to 25 m/s.
class TideEntering : public testing::TestWithParam<const char*> {};

TEST_P(TideEntering, ThroughALevelWithoutASawTooth) {
  const FlowCase tide = basin(wall_codes);
  write_tide();
  const Outcome outcome = tide.run(basin_steering + GetParam() + tide_steering + "GRAPHIC PERIOD = 30\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  const std::vector<int> side = points_at_x(results, basin_length);
  for (const std::string name : {"VELOCITY U", "VELOCITY V"}) {
    const auto [gap, size] = gap_along(results, side, name);
    EXPECT_LT(gap, 0.01 * 0.6) << name;
    EXPECT_LT(size, 0.6) << name;
  }
  EXPECT_GT(gap_along(results, side, "VELOCITY U").second, 0.3);
}

INSTANTIATE_TEST_SUITE_P(EnteringFlow, TideEntering, testing::Values("", "TREATMENT OF THE LINEAR SYSTEM = 1\n"),
                         [](const auto& param) { return param.index == 0 ? "WaveEquation" : "Coupled"; });

// The same tide solved by two solvers at an accuracy of 1e-14: the velocities stay within 5e-10 m/s of each other.
// A corner point whose velocity grows from step to step would part them; the coupled treatment did, from 1e-9 m/s
// at the north corner 4,400 s in to 29 m/s.
struct SolverPair {
  const char* name;
  const char* treatment;
  int first, second;
};

class TideSolvers : public testing::TestWithParam<SolverPair> {};

TEST_P(TideSolvers, TwoSolversAgree) {
  const FlowCase tide = basin(wall_codes);
  write_tide();
  const auto run_with = [&](int solver) {
    const Outcome outcome = tide.run(basin_steering + GetParam().treatment + tide_steering +
                                     compose("GRAPHIC PERIOD = 6\nSOLVER = {}\nSOLVER ACCURACY = 1.E-14\n"
                                             "MAXIMUM ITERATIONS = 5000\n",
                                             solver));
    EXPECT_TRUE(outcome.correct()) << outcome.tail();
    return read_results();
  };
  const Results first = run_with(GetParam().first), second = run_with(GetParam().second);
  ASSERT_EQ(first.steps.size(), second.steps.size());
  double gap = 0;
  for (std::size_t step = 0; step < first.steps.size(); ++step)
    for (const std::string name : {"VELOCITY U", "VELOCITY V"}) {
      const std::vector<double>&a = first.steps[step].at(name), &b = second.steps[step].at(name);
      for (std::size_t point = 0; point < a.size(); ++point) gap = std::max(gap, std::abs(a[point] - b[point]));
    }
  EXPECT_LT(gap, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EnteringFlow, TideSolvers,
                         testing::Values(SolverPair{"ConjugateGradientAndDirect", "", 1, 8},
                                         SolverPair{"GmresAndNormalEquationsCoupled",
                                                    "TREATMENT OF THE LINEAR SYSTEM = 1\n", 7, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

// 500 m³/s reached within a minute raise a bore of 0.7 m at the inlet: from point to point along the inlet the depth
// differs by 0.5 % of that rise while the front forms, and less after; the test allows 1 %.
TEST(EnteringFlow, ABoreEntersThroughADischargeWithoutASawTooth) {
  const FlowCase bore = basin(discharge_codes);
  write_file("Q2DIMP", "T Q(2)\ns m3/s\n0 0\n60 500\n100000 500\n");
  const Outcome outcome = bore.run(basin_steering +
                                   "PRESCRIBED ELEVATIONS = 0. ; 0.\nTIME STEP = 5.\nDURATION = 1800.\n"
                                   "GRAPHIC PERIOD = 6\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  const auto [gap, depth] = gap_along(results, points_at_x(results, 0), "WATER DEPTH");
  const double rise = depth - 5;
  EXPECT_GT(rise, 0.5);
  EXPECT_LT(gap, 0.01 * rise);
}

}  // namespace
}  // namespace quirval::test
