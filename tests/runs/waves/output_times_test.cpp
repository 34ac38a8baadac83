// The waves coupled with the flow at any pair of time steps: they take each of their own steps once, at its own time,
// and write their results every graphic period counted in those steps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double duration = 1800.0;  ///< s, of the flow and of the waves
constexpr int graphic_period = 6;    ///< wave steps

struct Steps {
  const char* name;
  double wave_step;  ///< s
  double flow_step;  ///< s
  int coupling_period = 1;
};

/// The times, s, of the wave steps that the listing heads.
std::vector<double> wave_step_times(const std::string& listing) {
  static const std::regex header(R"(TEMPS : *([0-9.]+) SECONDES *[0-9]+IEME  ITERATION)");
  std::vector<double> times;
  for (std::sregex_iterator match(listing.begin(), listing.end(), header), end; match != end; ++match)
    times.push_back(std::stod((*match)[1]));
  return times;
}

/// first, first + step, ... up to `last`.
std::vector<double> every(double step, double first, double last) {
  std::vector<double> times;
  for (int k = 0; first + k * step <= last + 1e-9; ++k) times.push_back(first + k * step);
  return times;
}

/// A sea of triads in 3 m of water over one square cell, coupled at these steps for `duration`, in a directory that
/// lasts as long as the case.
struct CoupledSea {
  Outcome run(const Steps& steps) const;
  FlowCase flow{triangulate({.nx = 1, .ny = 1, .dx = 100, .dy = 100}), [](double, double) { return -3.0; }};
};

Outcome CoupledSea::run(const Steps& steps) const {
  std::filesystem::copy("Q2DGEO", "ODKGEO");
  std::filesystem::copy("Q2DCLI", "ODKCLI");  // walls all round
  write_file("ODKCAS", compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                               "WAVE TIME STEP = {}\nNUMBER OF WAVE STEPS = {}\nGRAPHIC PRINTOUT PERIOD = {}\n"
                               "LISTING PRINTOUT PERIOD = 1\nGRAPHIC VARIABLES = 'HM0,FM01'\n"
                               "INITIAL SPECTRUM TYPE = 6\nINITIAL HM0 = 0.6\nINITIAL PEAK FREQUENCY = 0.1\n"
                               "PROPAGATION = NO\nSOURCE TERMS = YES\nTRIAD OPTION = 1\n",
                               steps.wave_step, std::lround(duration / steps.wave_step), graphic_period));
  return flow.run(
      compose("TIME STEP = {}\nNUMBER OF TIME STEPS = {}\nINITIAL CONDITIONS = 'ZERO ELEVATION'\nPROPAGATION = NO\n"
              "ADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = {}\n",
              steps.flow_step, std::lround(duration / steps.flow_step), steps.coupling_period));
}

class CoupledWaveSteps : public testing::TestWithParam<Steps> {};

TEST_P(CoupledWaveSteps, WriteEveryGraphicPeriodOfWaveSteps) {
  const Steps steps = GetParam();
  const CoupledSea sea;
  const Outcome outcome = sea.run(steps);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  // The initial state, then each wave step once, at its own end: the waves cover the flow's duration, no more.
  EXPECT_EQ(wave_step_times(outcome.listing), every(steps.wave_step, 0.0, duration));
  // The initial state, then every graphic period of wave steps.
  EXPECT_EQ(read_results("ODKRES").times, every(graphic_period * steps.wave_step, 0.0, duration));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CoupledWaveSteps,
    testing::Values(Steps{"Equal", 10, 10}, Steps{"WavesThreeTimesLonger", 30, 10},
                    Steps{"WavesSixTimesLonger", 60, 10}, Steps{"WavesLongerOverAPeriod", 60, 10, 3},
                    Steps{"WavesAsLongAsThePeriod", 30, 10, 3}, Steps{"WavesShorterThanTheFlow", 10, 30},
                    Steps{"WavesShorterThanThePeriod", 10, 10, 3}, Steps{"WavesShorterThanALongerPeriod", 10, 20, 3}),
    [](const auto& steps) { return std::string(steps.param.name); });

TEST(CoupledWaveSteps, RefuseAWaveStepThatDoesNotDivideTheTimeBetweenTwoCalls) {
  // 20 s is a multiple of the flow's 10 s, but not of the 30 s from one call to the next, nor its divisor.
  const CoupledSea sea;
  const Outcome outcome = sea.run({"", 20, 10, 3});
  EXPECT_NE(outcome.status, 0);
  EXPECT_TRUE(
      outcome.says("THE WAVE TIME STEP (20 S) AND THE TIME BETWEEN TWO CALLS OF THE WAVES (WAVE COUPLING PERIOD "
                   "3 x 10 S) ARE NOT MULTIPLES OF EACH OTHER"))
      << outcome.tail();
}

}  // namespace
}  // namespace quirval::test
