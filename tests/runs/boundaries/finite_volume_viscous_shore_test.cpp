// A river with a velocity diffusivity between banks that stay dry, by the kinetic schemes, with the plain explicit
// update and with a Newmark coefficient of one half: the time step stays that of the river's waves and nothing runs
// faster than the river. The diffusion of the wet points' velocity into the dry points of the shore gave them a
// momentum without water, which they kept unseen until a film of a micrometre wetted them at up to 4e8 m/s, and the
// time step, bound by that speed, fell to 2.5e-9 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A reach 400 m by 40 m in cells of 5 m by 2.5 m: a flat bed 10 m wide between banks rising by 20 % to 3 m above
/// it, falling by 0.25 % along the reach; 20 m³/s enter at x = 0 and the level 1.3 m is held at x = 400.
constexpr double reach_length = 400, reach_width = 40, discharge = 20;

struct Row {
  int scheme;
  double newmark;
};

/// The least of the time steps that the listing gives, but the last, which is what remains to the end of the run.
double least_listed_step(const Outcome& outcome) {
  std::vector<double> steps;
  for (std::size_t place = outcome.listing.find("TIME-STEP: "); place != std::string::npos;
       place = outcome.listing.find("TIME-STEP: ", place + 1))
    steps.push_back(std::stod(outcome.listing.substr(place + 11, 40)));
  EXPECT_GT(steps.size(), 100U);
  return steps.size() < 2 ? 0.0 : *std::min_element(steps.begin(), steps.end() - 1);
}

/// m/s: the largest speed at the written steps from `from` on.
double fastest_from(const Results& results, double from) {
  double fastest = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    if (results.times[step] < from) continue;
    const std::vector<double>&u = results.steps[step].at("VELOCITY U"), &v = results.steps[step].at("VELOCITY V");
    for (std::size_t point = 0; point < u.size(); ++point) fastest = std::max(fastest, std::hypot(u[point], v[point]));
  }
  return fastest;
}

std::string row_name(const testing::TestParamInfo<Row>& row) {
  return compose("Scheme{}Newmark{}", row.param.scheme, row.param.newmark == 1.0 ? "One" : "Half");
}

class ViscousShore : public testing::TestWithParam<Row> {};

TEST_P(ViscousShore, KeepsTheStepOfTheRiver) {
  const auto [scheme, newmark] = GetParam();
  const FlowCase reach(
      triangulate({.nx = 80, .ny = 16, .dx = 5, .dy = 2.5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double y) {
        return std::max(0.2 * (std::abs(y - 0.5 * reach_width) - 5.0), 0.0) + 1.0 - 0.0025 * x;
      },
      [](double x, double) { return x == 0              ? discharge_codes
                                    : x == reach_length ? level_codes
                                                        : wall_codes; });
  const Outcome outcome = reach.run(compose(
      "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nNEWMARK COEFFICIENT = {}\nVARIABLE TIME STEP = YES\n"
      "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 300.\nGRAPHIC PERIOD = 20\nLISTING PERIOD = 1\n"
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.3\nPRESCRIBED ELEVATIONS = 1.3 ; 0.\n"
      "PRESCRIBED FLOWRATES = 0. ; {}\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 35.\n"
      "VELOCITY DIFFUSIVITY = 0.1\n",
      scheme, newmark, discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 300, 1e-6);

  // The river runs under 1 m deep at about 1 m/s: its waves allow steps of a tenth of a second in these cells.
  EXPECT_GT(least_listed_step(outcome), 0.05);
  // Once the inflow has come in (its first seconds run at up to 2.9 m/s at the inlet), nothing runs faster than the
  // river: 1.9 to 2.0 m/s at most, where the shore's films reached 3,000 to 5e6 m/s.
  EXPECT_LT(fastest_from(results, 10), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Schemes, ViscousShore, testing::Values(Row{1, 1.0}, Row{1, 0.5}, Row{2, 1.0}, Row{2, 0.5}),
                         row_name);

/// examples/river by the kinetic schemes over its first 300 s, with its own velocity diffusivity of 0.1 m²/s: its banks
/// dry beside the river and its island. The first order wrote 28 m/s on steps down to 1e-4 s, the second 1,795 m/s on
/// steps down to 7e-4 s; with a Newmark coefficient of one half, 2.9e6 and 1.8e7 m/s on steps of 2.5e-9 and 1.4e-8 s.
class KineticRiver : public testing::TestWithParam<Row> {};

TEST_P(KineticRiver, KeepsTheStepAndTheSpeedOfTheRiver) {
  const auto [scheme, newmark] = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(
      "river", compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nNEWMARK COEFFICIENT = {}\n"
                       "VARIABLE TIME STEP = YES\nDURATION = 300.\nGRAPHIC PERIOD = 20\nLISTING PERIOD = 1",
                       scheme, newmark));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  // The waves of the river allow about 0.19 s.
  EXPECT_GT(least_listed_step(outcome), 0.1);
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 300, 1e-6);
  // The river runs at a little more than 1 m/s.
  EXPECT_LT(fastest_from(results, 0), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Schemes, KineticRiver, testing::Values(Row{1, 1.0}, Row{1, 0.5}, Row{2, 1.0}, Row{2, 0.5}),
                         row_name);

}  // namespace
}  // namespace quirval::test
