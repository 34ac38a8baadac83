// A point source that brings its own momentum into still water: with walls that press alike on both ends, the
// x-momentum of the basin grows by what the source brings, Q u_s a second, until its waves come back from the walls.
// The finite volumes conserve momentum, so they must hold it to round-off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

class SourceMomentum : public testing::TestWithParam<std::string> {};

TEST_P(SourceMomentum, IsWhatTheSourceBrings) {
  constexpr double depth = 0.5, discharge = 2.0, speed = 1.0, duration = 20.0;
  const FlowCase basin(
      triangulate(
          {.nx = 40, .ny = 40, .dx = 5, .dy = 5, .x0 = -100, .y0 = -100, .jitter = 0.2, .random_diagonals = true}),
      [](double, double) { return -depth; });
  const Outcome outcome =
      basin.run(GetParam() + compose("LAW OF BOTTOM FRICTION = 0\nDIFFUSION OF VELOCITY = NO\n"
                                     "ABSCISSAE OF THE SOURCES = 0.\nORDINATES OF THE SOURCES = 0.\n"
                                     "DISCHARGES OF THE SOURCES = {}\nVELOCITIES OF THE SOURCES ALONG X = {}\n"
                                     "VELOCITIES OF THE SOURCES ALONG Y = 0.\nTIME STEP = 0.5\nDURATION = {}\n"
                                     "GRAPHIC PERIOD = 40\nGRAPHIC VARIABLES = 'U,V,H'\nLISTING PERIOD = 1000\n",
                                     discharge, speed, duration));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  const std::vector<double>& h = results.last("WATER DEPTH");
  const std::vector<double>& u = results.last("VELOCITY U");
  std::vector<double> hu(h.size());
  double peak = 0;
  for (std::size_t p = 0; p < h.size(); ++p) {
    hu[p] = h[p] * u[p];
    if (std::hypot(results.x[p], results.y[p]) < 4) peak = u[p];
  }
  const double expected = discharge * speed * results.times.back();
  EXPECT_NEAR(basin.integral(hu), expected, 1e-4 * expected) << "speed at the source " << peak;
}

INSTANTIATE_TEST_SUITE_P(Schemes, SourceMomentum,
                         testing::Values("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 5\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 1\n"));

}  // namespace
}  // namespace quirval::test
