// An inflow that varies along a discharge inlet sets off no saw-tooth of the free surface there, and the water that
// evens that surface out is kept.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A channel 1000 m by 100 m in 20 m cells whose bed rises by `rise` towards both banks, on a slope of 1e-3: 60 m³/s
/// enter at x = 0 over the whole width, spread by the depth (profile 4), and the level is held at x = 1000.
constexpr double channel_length = 1000, slope = 1e-3, rise = 0.4, outlet_level = 2.0, discharge = 60;

double bottom(double x, double y) { return slope * (channel_length - x) + rise * std::pow((y - 50) / 50, 2); }

FlowCase shelving_channel() {
  return {irregular_channel(50), bottom, [](double x, double) {
            return x == 0 ? discharge_codes : x == channel_length ? level_codes : wall_codes;
          }};
}

struct Run {
  int treatment;     ///< of the linear system
  double time_step;  ///< s: 5 and 50 give gravity-wave Courant numbers of about 1 and 9
};

std::string run_name(const testing::TestParamInfo<Run>& run) {
  return compose("Treatment{}Step{}", run.param.treatment, static_cast<int>(run.param.time_step));
}

const auto runs = testing::Values(Run{1, 5.0}, Run{2, 5.0}, Run{1, 50.0}, Run{2, 50.0});

class InletSawTooth : public testing::TestWithParam<Run> {};

// No point of the inlet stands 0.5 mm off its neighbours at any written step; left alone, the free surface alternated
// there by 0.64 to 1.04 mm. The balance closes, and the volume that the depths hold is the one that the listing gives.
TEST_P(InletSawTooth, KeepsTheSurfaceAlongAVaryingInflowSmooth) {
  const auto [treatment, time_step] = GetParam();
  const FlowCase channel = shelving_channel();
  const Outcome outcome = channel.run(compose(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {F4.1}\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
      "TIME STEP = {F5.1}\nDURATION = 7200.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\nMASS BALANCE = YES\n"
      "PRESCRIBED ELEVATIONS = {F4.1} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F5.1}\nVELOCITY PROFILES = 1 ; 4\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
      outlet_level, treatment, time_step, static_cast<int>(600 / time_step), static_cast<int>(7200 / time_step),
      outlet_level, discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_EQ(results.times.back(), 7200);
  const auto [largest_gap, surface] = gap_along(results, points_at_x(results, 0), "FREE SURFACE");
  EXPECT_LT(largest_gap, 5e-4);
  EXPECT_GT(surface, outlet_level);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-10);
  const double volume = channel.integral(results.last("WATER DEPTH"));
  EXPECT_NEAR(volume, outcome.value_after("VOLUME IN THE DOMAIN :"), 1e-6 * volume);
}

INSTANTIATE_TEST_SUITE_P(LinearSystem, InletSawTooth, runs, run_name);

class InletSawToothDecay : public testing::TestWithParam<Run> {};

// Still water with a saw-tooth of ±5 cm along an inlet that passes nothing, whose velocities are thus prescribed to 0.
// After 10 and 20 steps it is below 1.5 cm and 3 mm; left alone, the wave equation kept 2.9 and 5.2 cm of it at 5 s
// steps and 7.2 and 4.5 cm at 50 s steps, and the coupled system 3.6 cm and 7.6 mm at 5 s steps. (At 50 s steps the
// coupled system damps it by itself.) The wave equation's own implicit operator resists a change of the surface, so
// the longer its step the more steps the saw-tooth takes to die.
TEST_P(InletSawToothDecay, DiesWithinAFewSteps) {
  const auto [treatment, time_step] = GetParam();
  const FlowCase channel = shelving_channel();
  const auto tooth = [](double x, double y) {
    return x == 0 ? 0.05 * (static_cast<long>(std::lround(y / 20)) % 2 == 0 ? 1 : -1) : 0.0;
  };
  channel.write_fields(
      "Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                 {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                 {"WATER DEPTH     M", [&](double x, double y) { return outlet_level + tooth(x, y) - bottom(x, y); }},
                 {"BOTTOM          M", bottom}});
  const Outcome decay = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F5.1}\nNUMBER OF TIME STEPS = 20\nGRAPHIC PERIOD = 1\nMASS BALANCE = YES\n"
              "PRESCRIBED ELEVATIONS = {F4.1} ; 0.\nPRESCRIBED FLOWRATES = 0. ; 0.\nLAW OF BOTTOM FRICTION = 3\n"
              "FRICTION COEFFICIENT = 40.\n",
              treatment, time_step, outlet_level));
  ASSERT_TRUE(decay.correct()) << decay.tail();

  const Results results = read_results();
  const std::vector<int> inlet = points_at_x(results, 0);
  ASSERT_EQ(inlet.size(), 6U);
  std::vector<double> gaps;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    Results one{results.x, results.y, {results.times[step]}, {results.steps[step]}};
    gaps.push_back(gap_along(one, inlet, "FREE SURFACE").first);
  }
  ASSERT_EQ(gaps.size(), 21U);
  EXPECT_NEAR(gaps[0], 0.1, 1e-9);
  EXPECT_LT(gaps[10], 0.015);
  EXPECT_LT(gaps[20], 0.003);
  EXPECT_LT(std::abs(decay.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(LinearSystem, InletSawToothDecay, runs, run_name);

}  // namespace
}  // namespace quirval::test
