// A strong velocity diffusivity on a small jittered reach, by the kinetic schemes with a variable step: the step
// keeps within what the explicit diffusion allows, and nothing runs faster than the river. A step bound by the waves
// alone, three to five times too long for a diffusivity of 10 m²/s in 1 m cells, made the velocity alternate from
// point to point and grow to 150 m/s, and the run still ended correctly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// A reach 40 m by 10 m in jittered cells of 1 m, 2 m deep; 8 m³/s enter at x = 0 and the level 2 m is held at x = 40.
/// With a shore, the bed rises from y = 5 m by one in two, so that the water's edge lies at y = 9 m, and 5 m³/s enter.
constexpr double reach_length = 40, level = 2;

struct Row {
  int scheme;
  double newmark;
  double diffusivity;  ///< m²/s
  bool shore = false;
};

double bed(const Row& row, double y) { return row.shore ? std::max(0.0, 0.5 * (y - 5.0)) : 0.0; }

std::string row_name(const testing::TestParamInfo<Row>& row) {
  const double newmark = row.param.newmark;
  return compose("Scheme{}Newmark{}Diffusivity{}{}", row.param.scheme,
                 newmark == 1.0   ? "One"
                 : newmark == 0.5 ? "Half"
                                  : "Quarter",
                 row.param.diffusivity == 10.0 ? "Ten" : "FourAndAHalf", row.param.shore ? "Shore" : "");
}

/// The listed time steps but the last, which is what remains to the end of the run.
std::vector<double> listed_steps(const Outcome& outcome) {
  std::vector<double> steps;
  for (std::size_t place = outcome.listing.find("TIME-STEP: "); place != std::string::npos;
       place = outcome.listing.find("TIME-STEP: ", place + 1))
    steps.push_back(std::stod(outcome.listing.substr(place + 11, 40)));
  if (!steps.empty()) steps.pop_back();
  return steps;
}

class ViscousStep : public testing::TestWithParam<Row> {};

TEST_P(ViscousStep, KeepsTheVelocityOfTheRiver) {
  const Row row = GetParam();
  const auto [scheme, newmark, diffusivity, shore] = row;
  const FlowCase reach(
      triangulate({.nx = 40, .ny = 10, .dx = 1, .dy = 1, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [&](double, double y) { return bed(row, y); },
      [](double x, double) { return x == 0              ? discharge_codes
                                    : x == reach_length ? level_codes
                                                        : wall_codes; });
  const Outcome outcome = reach.run(compose(
      "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nNEWMARK COEFFICIENT = {}\nVARIABLE TIME STEP = YES\n"
      "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 30.\nGRAPHIC PERIOD = 100\nLISTING PERIOD = 100\n"
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.\nPRESCRIBED ELEVATIONS = 2. ; 0.\n"
      "PRESCRIBED FLOWRATES = 0. ; {}\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
      "VELOCITY DIFFUSIVITY = {}\n",
      scheme, newmark, shore ? 5.0 : 8.0, diffusivity));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 30, 1e-6);
  ASSERT_GT(results.times.size(), 10U);

  // The river runs at 0.4 m/s on the mean; its inflow starts as a bore 0.18 m high, which runs at up to 0.73 m/s
  // (0.65 m/s beside the shore).
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const std::vector<double>&u = results.steps[step].at("VELOCITY U"), &v = results.steps[step].at("VELOCITY V");
    const std::vector<double>& h = results.steps[step].at("WATER DEPTH");
    for (std::size_t point = 0; point < u.size(); ++point) {
      ASSERT_LT(std::hypot(u[point], v[point]), 1.0) << "at " << results.times[step] << " s, point " << point + 1;
      const double bottom = bed(row, results.y[point]);
      if (bottom < level - 0.3) {
        ASSERT_NEAR(h[point] + bottom, level, 0.3) << "at " << results.times[step] << " s, point " << point + 1;
      }
    }
  }
  // The diffusion bounds the step, but does not cut it further: in these cells a diffusivity of 10 m²/s allows
  // about 0.006 s, 4.5 m²/s about 0.014 s, and a Newmark coefficient θ below one half 1 / (2 (1 - θ)) of that.
  const std::vector<double> steps = listed_steps(outcome);
  ASSERT_FALSE(steps.empty());
  EXPECT_GT(*std::ranges::min_element(steps), 0.5 * 0.06 / diffusivity * std::min(1.0, 0.5 / (1.0 - newmark)));
}

// examples/dune by the first-order kinetic scheme with a diffusivity of 10 m²/s: its steps of 0.033 s, where the
// viscous term alone allows 0.022 s, sped the water from node to node to 12 m/s and the bed diverged by 0.6 s.
TEST(ViscousDune, KeepsItsFlowWithAStrongDiffusivity) {
  const ScratchDirectory scratch;
  const Outcome outcome =
      run_example("dune",
                  "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 1\nVARIABLE TIME STEP = YES\n"
                  "DESIRED COURANT NUMBER = 0.9\nVELOCITY DIFFUSIVITY = 10.\nDURATION = 3.\nGRAPHIC PERIOD = 20\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_GT(results.times.size(), 5U);
  // 16 m³/s over a channel 8 m wide and 2 m deep, faster over the dune: 1.15 m/s at most.
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const std::vector<double>&u = results.steps[step].at("VELOCITY U"), &v = results.steps[step].at("VELOCITY V");
    for (std::size_t point = 0; point < u.size(); ++point)
      ASSERT_LT(std::hypot(u[point], v[point]), 1.3) << "at " << results.times[step] << " s, point " << point + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ViscousStep,
                         testing::Values(Row{1, 1.0, 10.0}, Row{1, 1.0, 4.5}, Row{2, 1.0, 10.0}, Row{1, 0.5, 10.0},
                                         Row{1, 0.25, 10.0}, Row{1, 1.0, 10.0, true}, Row{1, 0.25, 4.5, true}),
                         row_name);

}  // namespace
}  // namespace quirval::test
