// The forces over water that dries: a lake at rest round an island under the rotation of the Earth and an even air
// pressure stays at rest, and a wind over a beach that dries sets the water up without running away at the shore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

const std::string schemes[] = {"TREATMENT OF THE LINEAR SYSTEM = 2\n",
                               "TREATMENT OF THE LINEAR SYSTEM = 1\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 0\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 1\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 5\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 6\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 2\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 3\n",
                               "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 4\n"};

class OverFlats : public testing::TestWithParam<std::string> {};

TEST_P(OverFlats, ALakeRoundAnIslandStaysAtRest) {
  const FlowCase lake(
      triangulate(
          {.nx = 20, .ny = 20, .dx = 5, .dy = 5, .x0 = -50, .y0 = -50, .jitter = 0.2, .random_diagonals = true}),
      [](double x, double y) { return -1 + 2 * std::exp(-(x * x + y * y) / 400); });
  const Outcome outcome =
      lake.run(GetParam() +
               "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
               "INITIAL ELEVATION = 0.\nCORIOLIS = YES\nCORIOLIS COEFFICIENT = 1.E-2\nAIR PRESSURE = YES\n"
               "TIME STEP = 0.1\nNUMBER OF TIME STEPS = 200\nGRAPHIC PERIOD = 200\nSOLVER ACCURACY = 1.E-12\n"
               "MAXIMUM ITERATIONS = 500\nGRAPHIC VARIABLES = 'U,V,H,S'\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  for (const char* name : {"VELOCITY U", "VELOCITY V"})
    for (const double value : results.last(name)) ASSERT_LT(std::abs(value), 1e-9) << name;
  for (std::size_t p = 0; p < results.x.size(); ++p)
    if (results.last("WATER DEPTH")[p] > 1e-6) {
      ASSERT_NEAR(results.last("FREE SURFACE")[p], 0, 1e-9) << p + 1;
    }
}

// A basin 2 km long whose bed rises from 3 m deep at its west end to 1 m above the still water at its east end, under
// 15 m/s of wind from the west for two hours, with Strickler 40.
TEST_P(OverFlats, AWindOverABeachSetsTheWaterUpWithoutRunningAway) {
  const FlowCase beach(triangulate({.nx = 40, .ny = 4, .dx = 50, .dy = 50, .jitter = 0.2, .random_diagonals = true}),
                       [](double x, double) { return -3 + 4 * x / 2000; });
  const bool volumes = GetParam().find("FV") != std::string::npos;
  const Outcome outcome =
      beach.run(GetParam() + compose("LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
                                     "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nWIND = YES\n"
                                     "WIND VELOCITY ALONG X = 15.\nDURATION = 10800.\nGRAPHIC VARIABLES = 'U,V,H,S'\n"
                                     "MASS BALANCE = YES\n{}",
                                     volumes ? "VARIABLE TIME STEP = YES\nTIME STEP = 1.\nGRAPHIC PERIOD = 12\n"
                                             : "TIME STEP = 2.\nGRAPHIC PERIOD = 50\n"));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  const std::vector<double>& h = results.last("WATER DEPTH");
  double fastest = 0;
  for (std::size_t p = 0; p < h.size(); ++p) {
    ASSERT_GE(h[p], 0) << p + 1;
    if (h[p] > 1e-3)
      fastest = std::max(fastest, std::hypot(results.last("VELOCITY U")[p], results.last("VELOCITY V")[p]));
  }
  EXPECT_LT(fastest, 0.3);  // the wind drives currents of a few centimetres a second; a shore that ran away would not
  const double initial = outcome.value_after("INITIAL VOLUME              :");
  EXPECT_NEAR(outcome.value_after("FINAL VOLUME                :") / initial, 1, 1e-9);
  // Over the last two hours the water swings about the set-up at which the surface's slope carries the wind's stress:
  // g h ∂η/∂x = τ / ρ, so that from x = 0 (3 m deep) to x = 1000 m (1 m) the surface rises by τ / (ρ g) 500 ln 3.
  const double stress = 0.001023 * (0.000137 * 15 - 0.00012) * 15 * 15;  // over the density of water, m²/s²
  const double expected = stress / 9.81 * 500 * std::log(3.0);
  double rise = 0, span = 0;
  const auto mean_at = [&](std::size_t step, double x) {
    double sum = 0, n = 0;
    for (std::size_t p = 0; p < results.x.size(); ++p)
      if (std::abs(results.x[p] - x) < 1) {
        sum += results.steps[step].at("FREE SURFACE")[p];
        n += 1;
      }
    return sum / n;
  };
  for (std::size_t k = 1; k < results.steps.size(); ++k) {
    if (results.times[k - 1] < 3600) continue;
    const double dt = results.times[k] - results.times[k - 1];
    rise += 0.5 * dt * (mean_at(k, 1000) - mean_at(k, 0) + mean_at(k - 1, 1000) - mean_at(k - 1, 0));
    span += dt;
  }
  EXPECT_NEAR(rise / span, expected, 0.1 * expected);
}

INSTANTIATE_TEST_SUITE_P(Schemes, OverFlats, testing::ValuesIn(schemes));

}  // namespace
}  // namespace quirval::test
