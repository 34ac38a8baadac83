// examples/river as users vary it: the weak form of the characteristics, and each scheme of its dye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "reach.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

TEST(River, TheWeakCharacteristicsKeepTheSpeedOfTheRiver) {
  const ScratchDirectory scratch;
  const Outcome outcome = run_example("river", "CHARACTERISTICS OPTION = 2\nGRAPHIC PERIOD = 20");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  // The flow runs at a little more than 1 m/s and settles within 20 minutes; the strong form then peaks at 2.02 m/s.
  int settled = 0;
  for (std::size_t k = 0; k < results.steps.size(); ++k) {
    if (results.times[k] < 1200) continue;
    ++settled;
    const auto& u = results.steps[k].at("VELOCITY U");
    const auto& v = results.steps[k].at("VELOCITY V");
    double fastest = 0;
    for (std::size_t i = 0; i < u.size(); ++i) fastest = std::max(fastest, std::hypot(u[i], v[i]));
    EXPECT_LT(fastest, 2.1) << "at " << results.times[k] << " s";
  }
  EXPECT_GE(settled, 10);
}

// The river settles within 20 minutes; its settled flow is the same whatever the step that reached it. Where the
// water is over 0.3 m deep, steps of 3 s (the example's own) and 0.5 s differ at the end by 0.058 m/s at most, at a
// wall point beside an end of the inlet. Taking the old surface's pull element by element at every point around the
// banks and the island, which dry, makes it 0.175 m/s beside them.
TEST(River, ItsSettledFlowHardlyDependsOnTheTimeStep) {
  const ScratchDirectory scratch;
  std::vector<std::vector<double>> speeds, depths;
  for (const double step : {3.0, 0.5}) {
    const Outcome outcome =
        run_example("river", compose("TIME STEP = {}\nGRAPHIC PERIOD = {}", step, std::lround(1800 / step)));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times.back(), 1800.0);
    const auto& u = results.steps.back().at("VELOCITY U");
    const auto& v = results.steps.back().at("VELOCITY V");
    std::vector<double> speed;
    for (std::size_t i = 0; i < u.size(); ++i) speed.push_back(std::hypot(u[i], v[i]));
    speeds.push_back(speed);
    depths.push_back(results.steps.back().at("WATER DEPTH"));
  }
  double worst = 0;
  for (std::size_t i = 0; i < speeds[0].size(); ++i)
    if (depths[1][i] > 0.3) worst = std::max(worst, std::abs(speeds[0][i] - speeds[1][i]));
  EXPECT_LT(worst, 0.1);
}

/// examples/river with `steering` after its own, at steps of 10 and 20 s: its water within 2 % and its largest speed
/// within 10 % of those at steps of 1 s.
void expect_long_steps_to_hold_the_water_and_speeds_of_short_steps(const std::string& steering) {
  const auto run = [&](double step) {
    const ScratchDirectory scratch;
    const Outcome outcome = run_example(
        "river", compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nMASS BALANCE = YES\n", step, std::lround(1800 / step)) +
                     steering);
    EXPECT_TRUE(outcome.correct()) << outcome.tail();
    return final_volume_and_speed(outcome);
  };
  const auto [volume, speed] = run(1);
  for (const double step : {10.0, 20.0}) {
    const auto [long_volume, long_speed] = run(step);
    EXPECT_NEAR(long_volume, volume, 0.02 * volume) << step << " s";
    EXPECT_NEAR(long_speed, speed, 0.1 * speed) << step << " s";
  }
}

// At steps of 10 and 20 s, three and seven times its own, the river holds the water and the speeds of steps of 1 s.
// The feet of the characteristics and the depth that carries the discharge are those of the step's start; beside its
// banks, where the speed falls from 1.3 m/s to nothing within a few cells, they feed an oscillation of three steps
// that a depth weight of 0.55 does not damp: the reach then held 30 % more water and ran at 3.8 m/s.
TEST(River, AtLongStepsByDefaultItHoldsTheWaterAndSpeedsOfShortSteps) {
  expect_long_steps_to_hold_the_water_and_speeds_of_short_steps("");
}

// With a light weight of the new depth, 0.55, each point takes the larger of it and the least weight at which one step
// of the current around it keeps every mode of a row: in the wave equation and in the coupled system alike. Taken as
// the keyword alone, the coupled system's reach held 25 % more water at 10 s steps and ran at 2.4 times the speed.
TEST(River, UnderALightDepthWeightEachPointTakesTheWeightItsCurrentNeeds) {
  for (const std::string treatment : {"", "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n"}) {
    SCOPED_TRACE(treatment);
    expect_long_steps_to_hold_the_water_and_speeds_of_short_steps("IMPLICITATION FOR DEPTH = 0.55\n" + treatment);
  }
}

// A dye that enters with the river, under the default diffusion of tracers, whose matrix is then all but its mass:
// the solver ended each step on the first column of its Krylov basis and left the dye as it was before the step, and
// the listing showed 104 % of what entered as lost. Characteristics lose 1.1 % here; the edge scheme nothing.
TEST(River, ADyeThatEntersUnderTheDefaultDiffusionStaysInTheRiver) {
  for (const auto& [scheme, loss] : {std::pair{1, 0.02}, std::pair{14, 1e-6}}) {
    SCOPED_TRACE(compose("scheme {}", scheme));
    const ScratchDirectory scratch;
    const Outcome outcome =
        run_example("river", compose("DURATION = 600.\nDIFFUSION OF TRACERS = YES\nPRESCRIBED TRACER VALUES = 0. ; "
                                     "1.\nTYPE OF ADVECTION = 1;5;{};1\n",
                                     scheme));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_FALSE(outcome.says("ALGORITHM FAILED"));
    EXPECT_GT(outcome.value_after("QUANTITY ENTERED THROUGH LIQ. BND.:"), 1.1e5);
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), loss);
  }
}

/// What the guide says of a tracer scheme on the dye of the river.
enum class Promise { conserves, conserves_while_wet, shows_its_loss };

struct DyeScheme {
  int scheme;
  Promise promise;
};

class RiverDye : public testing::TestWithParam<DyeScheme> {};

TEST_P(RiverDye, DoesWhatTheGuideSays) {
  const auto [scheme, promise] = GetParam();
  const std::string steering = compose("DURATION = 600.\nTYPE OF ADVECTION = 1;5;{};1\n", scheme);
  const ScratchDirectory scratch;
  if (promise == Promise::shows_its_loss) {
    const Outcome outcome = run_example("river", steering);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_GT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-3);
    return;
  }
  // Those that conserve only while all is wet do so in the river 3.6 m higher, and stop, and say so, as its banks dry.
  const Outcome outcome =
      run_example("river", steering + (promise == Promise::conserves_while_wet
                                           ? "INITIAL ELEVATION = 6.\nPRESCRIBED ELEVATIONS = 6. ; 0.\n"
                                           : ""));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_GT(outcome.value_after("QUANTITY CREATED BY SOURCE TERM   :"), 5999);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-12);
  if (promise != Promise::conserves_while_wet) return;
  const Outcome drying = run_example("river", steering);
  EXPECT_NE(drying.status, 0);
  EXPECT_TRUE(drying.says("CROSS LAND THAT DRIES: CHOOSE 13 OR 14")) << drying.tail();
}

INSTANTIATE_TEST_SUITE_P(Schemes, RiverDye,
                         testing::Values(DyeScheme{13, Promise::conserves}, DyeScheme{14, Promise::conserves},
                                         DyeScheme{3, Promise::conserves_while_wet},
                                         DyeScheme{4, Promise::conserves_while_wet},
                                         DyeScheme{5, Promise::conserves_while_wet},
                                         DyeScheme{1, Promise::shows_its_loss}, DyeScheme{2, Promise::shows_its_loss},
                                         DyeScheme{6, Promise::shows_its_loss}, DyeScheme{7, Promise::shows_its_loss}),
                         [](const auto& row) { return compose("Scheme{}", row.param.scheme); });

struct DiffusedDye {
  int diffusion_option;
  int scheme;
  int tidal_flats_option;
  double undershoot;  ///< below 0, what the scheme allows; the edge schemes are positive
  double balance;     ///< the largest relative error of the final balance, or 0 where the form does not conserve h·T
};

class RiverDiffusedDye : public testing::TestWithParam<DiffusedDye> {};

// Over the banks a point 1.45 cm deep beside one 1.1 m deep took the dye to -5.6e38 with diffusion option 2 and the
// edge schemes. The inputs are 0 and 10.
TEST_P(RiverDiffusedDye, StaysWithinItsInputs) {
  const auto [option, scheme, flats, undershoot, balance] = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(
      "river", compose("GRAPHIC PERIOD = 20\nDIFFUSION OF TRACERS = YES\nTRACER DIFFUSIVITY = 0.5\n"
                       "TRACER DIFFUSION OPTION = {}\nSOLVER FOR TRACERS = 7\nTYPE OF ADVECTION = 1;5;{};1\n"
                       "TIDAL FLATS OPTION = {}\n",
                       option, scheme, flats));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  double lowest = 0, highest = 0;
  for (const auto& step : results.steps)
    for (const double dye : step.at("DYE")) {
      lowest = std::min(lowest, dye);
      highest = std::max(highest, dye);
    }
  EXPECT_GE(lowest, -undershoot);
  EXPECT_LE(highest, 10.0);
  EXPECT_GT(highest, 0.1);  // the plume is there
  if (balance > 0) {
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), balance);
  }
}

// After the edge schemes the depth-weighted diffusion conserves h·T; the plain form of option 1 does not (its final
// balance is 9 % off), nor do the characteristics, which are not positive either: the dye dips to -2.6e-5.
INSTANTIATE_TEST_SUITE_P(Options, RiverDiffusedDye,
                         testing::Values(DiffusedDye{2, 14, 1, 0, 1e-10}, DiffusedDye{2, 13, 1, 0, 1e-10},
                                         DiffusedDye{2, 14, 3, 0, 1e-10}, DiffusedDye{2, 13, 3, 0, 1e-10},
                                         DiffusedDye{1, 14, 1, 0, 0}, DiffusedDye{1, 13, 3, 0, 0},
                                         DiffusedDye{2, 1, 1, 1e-4, 0}, DiffusedDye{1, 1, 3, 1e-4, 0}),
                         [](const auto& row) {
                           return compose("Option{}Scheme{}Flats{}", row.param.diffusion_option, row.param.scheme,
                                          row.param.tidal_flats_option);
                         });

}  // namespace
}  // namespace quirval::test
