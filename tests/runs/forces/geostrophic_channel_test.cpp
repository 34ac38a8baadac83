// A river fed through its inlet and held at its outlet under the rotation of the Earth: once steady, its surface leans
// across the channel as the geostrophic balance g ∂η/∂y = −f u says, by every scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double g = 9.81, length = 10000, width = 1000, depth = 5, f = 1e-4, discharge = 2500;

class GeostrophicChannel : public testing::TestWithParam<std::string> {};

TEST_P(GeostrophicChannel, LeansAcrossAsTheCurrentTurns) {
  const FlowCase channel(
      triangulate(
          {.nx = 100, .ny = 10, .dx = 100, .dy = 100, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return -depth; },
      [](double x, double) { return x == 0        ? discharge_codes
                                    : x == length ? level_codes
                                                  : wall_codes; });
  const bool volumes = GetParam().find("FV") != std::string::npos;
  const Outcome outcome = channel.run(
      GetParam() +
      compose("INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
              "PRESCRIBED ELEVATIONS = 0. ; 0.\nPRESCRIBED FLOWRATES = 0. ; {}\nLAW OF BOTTOM FRICTION = 3\n"
              "FRICTION COEFFICIENT = 40.\nCORIOLIS = YES\nCORIOLIS COEFFICIENT = {}\nDURATION = 21600.\n"
              "GRAPHIC VARIABLES = 'U,V,H,S'\nLISTING PERIOD = 100000\n{}",
              discharge, f,
              volumes ? "VARIABLE TIME STEP = YES\nTIME STEP = 5.\nGRAPHIC PERIOD = 100000\n"
                      : "TIME STEP = 10.\nGRAPHIC PERIOD = 2160\n"));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 21600, 1e-6);
  const std::vector<double>& s = results.last("FREE SURFACE");
  const std::vector<double>& u = results.last("VELOCITY U");
  // The plane η = a + b (x − L/2) + c (y − W/2) of least squares over the middle of the channel, 4 km long, away from
  // where the inlet and the outlet set the level across.
  double m[3][4] = {};
  double su = 0, n = 0;
  for (std::size_t p = 0; p < s.size(); ++p) {
    if (std::abs(results.x[p] - length / 2) > 2000) continue;
    const double row[3] = {1, results.x[p] - length / 2, results.y[p] - width / 2};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      m[i][3] += row[i] * s[p];
    }
    su += u[p];
    n += 1;
  }
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      if (i == k) continue;
      const double factor = m[i][k] / m[k][k];
      for (int j = 0; j < 4; ++j) m[i][j] -= factor * m[k][j];
    }
  const double slope = m[2][3] / m[2][2], speed = su / n;
  EXPECT_NEAR(speed, discharge / (width * depth), 0.05 * discharge / (width * depth));
  EXPECT_NEAR(slope, -f * speed / g, 0.1 * f * speed / g) << "mean speed " << speed;
}

INSTANTIATE_TEST_SUITE_P(Schemes, GeostrophicChannel,
                         testing::Values("TREATMENT OF THE LINEAR SYSTEM = 2\n", "TREATMENT OF THE LINEAR SYSTEM = 1\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 0\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 1\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 5\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 2\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 3\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 4\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 6\n"));

}  // namespace
}  // namespace quirval::test
