// A Thompson outlet holds the uniform flow of a channel on a slope, under friction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A straight channel 2000 m by 100 m in 20 m cells, jittered, cut at random and shuffled, on a slope of 1e-3:
/// 100 m³/s enter at x = 0 and leave through a Thompson boundary at x = 2000 that holds the normal depth.
constexpr double channel_length = 2000, channel_width = 100, slope = 1e-3, discharge = 100;

struct ThompsonOutlet {
  BoundaryCodes codes;
  int treatment;
  double time_step;  ///< s: 7, 35 and 140 give Courant numbers of about 1, 5 and 20 for the gravity wave
  int friction_law;
  double friction_coefficient, normal_depth;  ///< m; for the law and the coefficient
};

std::string row_name(const ThompsonOutlet& row) {
  return compose("Codes{}{}Treatment{}Step{}Law{}", row.codes[0], row.codes[1], row.treatment,
                 static_cast<int>(row.time_step), row.friction_law);
}

class ThompsonOutletFlow : public testing::TestWithParam<ThompsonOutlet> {};

// For ten hours the depth stays within 0.5 % of the normal depth and each point of the outlet lets out the unit
// discharge within 0.5 %. The waves that leave used to carry the level from upstream without the friction that holds
// it there: the outlet let out 3 to 175 % too much, and the reach beside it fell by 3 % to running dry as the step
// grew.
TEST_P(ThompsonOutletFlow, HoldsTheUniformFlowBesideIt) {
  const ThompsonOutlet& row = GetParam();
  const FlowCase channel{irregular_channel(100), [](double x, double) { return slope * (channel_length - x); },
                         [&](double x, double) {
                           return x == 0 ? discharge_codes : x == channel_length ? row.codes : wall_codes;
                         }};
  const double velocity = discharge / channel_width / row.normal_depth;
  write_uniform_start(channel, velocity, row.normal_depth,
                      [](double x, double) { return slope * (channel_length - x); });
  const int period = std::max(1, static_cast<int>(1800 / row.time_step));
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F6.1}\nDURATION = 36000.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n"
              "LIQUID BOUNDARY OPTIONS = 2 ; 1\nPRESCRIBED ELEVATIONS = {F8.4} ; 0.\n"
              "PRESCRIBED FLOWRATES = 0. ; {F6.1}\nPRESCRIBED VELOCITIES = {F9.5} ; 0.\n"
              "LAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = {F8.5}\n",
              row.treatment, row.time_step, period, row.normal_depth, discharge, -velocity, row.friction_law,
              row.friction_coefficient));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_GT(results.times.back(), 36000 - period * row.time_step);
  const std::vector<int> outlet = points_at_x(results, channel_length);
  const double unit_discharge = discharge / channel_width;
  double departure = 0, outflow = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>& depth = step.at("WATER DEPTH");
    for (const double value : depth) departure = std::max(departure, std::abs(value / row.normal_depth - 1));
    for (const int p : outlet)
      outflow = std::max(outflow, std::abs(depth[p] * step.at("VELOCITY U")[p] / unit_discharge - 1));
  }
  EXPECT_LT(departure, 0.005);
  EXPECT_LT(outflow, 0.005);
  EXPECT_LT(gap_along(results, outlet, "WATER DEPTH").first, 1e-3);
}

// Nikuradse with a roughness of 0.04125 m and Strickler 40 give normal depths of 0.8243 m and 0.8686 m. A level
// alone (5 4 4), and a level with the velocity (5 6 6).
std::vector<ThompsonOutlet> rows() {
  std::vector<ThompsonOutlet> rows;
  for (const BoundaryCodes codes : {level_codes, BoundaryCodes{5, 6, 6, 4}})
    for (const int treatment : {1, 2})
      for (const double time_step : {7.0, 35.0, 140.0}) {
        rows.push_back({codes, treatment, time_step, 3, 40.0, 0.8686});
        rows.push_back({codes, treatment, time_step, 5, 0.04125, 0.8243});
      }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, ThompsonOutletFlow, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<ThompsonOutlet>& row) { return row_name(row.param); });

/// The river turns and leaves through the last 200 m of the channel's north bank, a Thompson boundary that holds a
/// level of 2 m, over a bed that rises 1 m along it. The water leaving runs along the bank as much as across it.
class ThompsonSideOutlet : public testing::TestWithParam<double> {};

// Through three hours the level along the outlet stays within a centimetre of the level held beyond it. Where the
// waves took the bottom's slope along the boundary as well as across it, the current along the bank raised and
// lowered the outlet's level by 4 cm at a step of 60 s and by 19 cm at 120 s.
TEST_P(ThompsonSideOutlet, HoldsItsLevelWhereTheBedRisesAlongIt) {
  const double time_step = GetParam();
  const auto bottom = [](double x, double) { return 5e-3 * (x - channel_length); };
  const FlowCase channel{
      irregular_channel(100), bottom, [](double x, double y) {
        return x == 0 ? discharge_codes : y == channel_width && x >= 1800 - 1e-9 ? level_codes : wall_codes;
      }};
  const int period = std::max(1, static_cast<int>(1800 / time_step));
  const Outcome outcome = channel.run(
      compose("TIME STEP = {F6.1}\nDURATION = 10800.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n"
              "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.\nGRAPHIC VARIABLES = 'U,V,H,S'\n"
              "LIQUID BOUNDARY OPTIONS = 2 ; 1\nPRESCRIBED ELEVATIONS = 2. ; 0.\n"
              "PRESCRIBED FLOWRATES = 0. ; {F6.1}\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
              time_step, period, discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_GT(results.times.back(), 10800 - period * time_step);
  double departure = 0;
  for (const auto& step : results.steps)
    for (int p = 0; p < std::ssize(results.x); ++p)
      if (results.y[p] == channel_width && results.x[p] >= 1800 - 1e-9)
        departure = std::max(departure, std::abs(step.at("FREE SURFACE")[p] - 2.0));
  EXPECT_LT(departure, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Steps, ThompsonSideOutlet, testing::Values(10.0, 60.0, 120.0));

}  // namespace
}  // namespace quirval::test
