// The waves coupled with the flow at any pair of time steps: they take each of their own steps once, at its own time,
// and write their results every graphic period counted in those steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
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
/// A header reads "TEMPS : <t> SECONDES <n>IEME  ITERATION", with any number of blanks after the colon and the word.
std::vector<double> wave_step_times(const std::string& listing) {
  const auto skip_blanks = [&listing](std::size_t at) { return listing.find_first_not_of(' ', at); };
  const auto skip_digits = [&listing](std::size_t at) { return listing.find_first_not_of("0123456789", at); };
  const std::string opening = "TEMPS :", word = " SECONDES", closing = "IEME  ITERATION";
  std::vector<double> times;
  for (std::size_t at = listing.find(opening); at != std::string::npos; at = listing.find(opening, at + 1)) {
    const std::size_t number = skip_blanks(at + opening.size());
    if (number == std::string::npos) break;
    const std::size_t number_end = listing.find_first_not_of("0123456789.", number);
    if (number_end == number || number_end == std::string::npos || listing.compare(number_end, word.size(), word) != 0)
      continue;
    const std::size_t count = skip_blanks(number_end + word.size());
    const std::size_t count_end = count == std::string::npos ? count : skip_digits(count);
    if (count_end == count || count_end == std::string::npos ||
        listing.compare(count_end, closing.size(), closing) != 0)
      continue;
    times.push_back(std::stod(listing.substr(number, number_end - number)));
  }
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

// A wave step longer than the flow's, with the waves called at every flow step: the calls that the step covers leave
// the waves, their forces and the sea state that the sediment reads as they are, and a restart takes the steps up
// where they stopped.

constexpr const char* waves_only = "COUPLING WITH = 'ONDRAKE'\n";

/// The beach, cut to 60 s and 24 directions, with waves of `wave_step` s called every `period` flow steps of 1 s.
/// `flow` and `waves` are added to the steering files.
Outcome run_beach(double wave_step, int period, const std::string& flow = {}, const std::string& waves = {}) {
  return run_example("beach",
                     compose("DURATION = 60.\nGRAPHIC PERIOD = 10\nWAVE COUPLING PERIOD = {}\n{}", period, flow),
                     "GRAPHIC VARIABLES = 'U,V,H,B,E,M,W,X,THETAW'\nRESULTS FILE FORMAT = 'MOREVAND'", [&] {
                       write_file("ODKCAS", read_file("ODKCAS") +
                                                compose("\nNPLAN = 24\nWAVE TIME STEP = {}\nNUMBER OF WAVE STEPS = {}\n"
                                                        "GRAPHIC PRINTOUT PERIOD = 2\nLISTING PRINTOUT PERIOD = 1\n"
                                                        "RESULTS FILE FORMAT = 'MOREVAND'\n{}\n",
                                                        wave_step, std::lround(60.0 / wave_step), waves));
                     });
}

/// The beach with waves alone, continued for 60 s more from Q2DPRE, waves of 5 s called every flow step.
Outcome continue_beach(const std::string& waves) {
  return run_beach(5.0, 1,
                   std::string(waves_only) +
                       "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
                       "PREVIOUS COMPUTATION FILE FORMAT = 'MOREVAND'\n",
                   waves);
}

struct Files {
  std::string flow, bed, waves;
};

Files run_and_keep(double wave_step, int period) {
  const ScratchDirectory scratch;
  const Outcome outcome = run_beach(wave_step, period);
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_EQ(wave_step_times(outcome.listing), every(wave_step, 0.0, 60.0));
  return {read_file("Q2DRES"), read_file("DNRRES"), read_file("ODKRES")};
}

TEST(CoveredWaveCalls, LeaveTheForcesAndTheSeaStateOfTheLastWaveStep) {
  // Called every flow step, a wave step of 5 s makes its step at 0, 5, 10, ... s and leaves the four calls between
  // as they are: the run is then the one that calls the waves only every fifth step.
  const Files every_step = run_and_keep(5.0, 1);
  const Files every_fifth = run_and_keep(5.0, 5);
  EXPECT_TRUE(every_step.flow == every_fifth.flow) << "the flow differs";
  EXPECT_TRUE(every_step.bed == every_fifth.bed) << "the bed or the wave fields that the sediment writes differ";
  EXPECT_TRUE(every_step.waves == every_fifth.waves) << "the waves differ";
}

TEST(CoveredWaveCalls, TheSedimentWritesTheWaveHeightOfTheWavesAtItsOwnTimes) {
  const ScratchDirectory scratch;
  ASSERT_TRUE(run_beach(5.0, 1).correct());
  const Results bed = read_results("DNRRES");
  const Results waves = read_results("ODKRES");
  ASSERT_EQ(bed.times, every(10.0, 0.0, 60.0));
  ASSERT_EQ(waves.times, bed.times);
  for (std::size_t k = 0; k < bed.times.size(); ++k) {
    const std::vector<double>& height = bed.steps[k].at("WAVE HEIGHT HM0");
    ASSERT_GT(std::ranges::max(height), 0.9) << "at " << bed.times[k] << " s";
    EXPECT_EQ(height, waves.steps[k].at("WAVE HEIGHT HM0")) << "at " << bed.times[k] << " s";
  }
}

TEST(CoveredWaveCalls, ARestartTakesTheWaveStepsUpAtTheTimeOfTheFlow) {
  const ScratchDirectory scratch;
  ASSERT_TRUE(run_beach(5.0, 1, std::string(waves_only) + "DURATION = 120.\n", "NUMBER OF WAVE STEPS = 24").correct());
  const Results straight = read_results("ODKRES");

  const Outcome first = run_beach(5.0, 1, waves_only, "WRITE GLOBAL RESULT = YES\nGLOBAL RESULT FILE = 'ODKRBI'");
  ASSERT_TRUE(first.correct()) << first.tail();
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  std::filesystem::rename("ODKRBI", "ODKPRE");
  const Outcome second = continue_beach("NEXT COMPUTATION = YES\nPREVIOUS COMPUTATION FILE = 'ODKPRE'");
  ASSERT_TRUE(second.correct()) << second.tail();

  // From the stored state at 60 s, one step every 5 s and one record every 10 s, as in the run that did not stop.
  EXPECT_EQ(wave_step_times(second.listing), every(5.0, 60.0, 120.0));
  const Results continued = read_results("ODKRES");
  ASSERT_EQ(continued.times, every(10.0, 60.0, 120.0));
  ASSERT_EQ(straight.times.back(), 120.0);
  const std::vector<double>& height = continued.last("WAVE HEIGHT HM0");
  const std::vector<double>& reference = straight.last("WAVE HEIGHT HM0");
  for (std::size_t node = 0; node < height.size(); ++node)
    ASSERT_NEAR(height[node], reference[node], 1e-6) << "at point " << node + 1;
}

TEST(CoveredWaveCalls, FreshWavesUnderAContinuedFlowStartAtTheTimeOfTheFlow) {
  const ScratchDirectory scratch;
  ASSERT_TRUE(run_beach(5.0, 1, waves_only).correct());
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  const Outcome continued = continue_beach("WRITE GLOBAL RESULT = YES\nGLOBAL RESULT FILE = 'ODKRBI'");
  ASSERT_TRUE(continued.correct()) << continued.tail();

  // The initial state is the flow's at 60 s, and the 12 wave steps asked for end with the flow at 120 s.
  EXPECT_EQ(wave_step_times(continued.listing), every(5.0, 60.0, 120.0));
  EXPECT_EQ(read_results("ODKRES").times, every(10.0, 60.0, 120.0));
  EXPECT_EQ(read_results("ODKRBI").times, std::vector<double>{120.0});
}

}  // namespace
}  // namespace quirval::test
