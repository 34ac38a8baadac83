// A current that turns under the rotation of the Earth, continued halfway from its own results: it keeps its speed and
// turns on as if the run had not stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// Each scheme runs the basin three times: once straight through, once to half time, and once more
// from the half run's result file. The two end states are compared with each other and with the
// exact inertial turn, near the centre only.
class RotationRestart : public testing::TestWithParam<std::string> {};

TEST_P(RotationRestart, TurnsOnAsIfItHadNotStopped) {
  constexpr double f = 1e-3, speed = 0.01, dt = 30, side = 500000;
  // Must stay even: two runs of steps / 2 = 110 make up the 220, and integer division would drop
  // an odd step.
  constexpr int steps = 220;  // a little more than a period
  const auto uniform = [](double value) { return [value](double, double) { return value; }; };
  const FlowCase basin(
      triangulate({.nx = 40, .ny = 40, .dx = 12500, .dy = 12500, .jitter = 0.2, .random_diagonals = true}),
      uniform(-1));
  const auto run = [&](int count, const std::string& previous) {
    const Outcome outcome = basin.run(
        GetParam() + compose("LAW OF BOTTOM FRICTION = 0\nDIFFUSION OF VELOCITY = NO\nLISTING PERIOD = 100000\n"
                             "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = '{}'\nCORIOLIS = YES\n"
                             "CORIOLIS COEFFICIENT = {}\nTIME STEP = {}\nNUMBER OF TIME STEPS = {}\n"
                             "GRAPHIC PERIOD = {}\nGRAPHIC VARIABLES = 'U,V,H'\n",
                             previous, f, dt, count, count));
    // Throws because ASSERT macros need a function returning void, and this lambda returns
    // results.
    if (!outcome.correct()) throw std::runtime_error(outcome.tail());
    return read_results();
  };
  // Depth 1 over a bottom at -1 puts the surface level at 0, so no slope drives the water.
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", uniform(speed)},
                                {"VELOCITY V      M/S", uniform(0)},
                                {"WATER DEPTH     M", uniform(1)},
                                {"BOTTOM          M", uniform(-1)}});
  // Goes first, since the rename below replaces the initial fields it starts from.
  const Results whole = run(steps, "Q2DPRE");
  run(steps / 2, "Q2DPRE");
  // The program reads its previous computation as Q2DPRE, whatever the steering file names it.
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  const Results continued = run(steps / 2, "Q2DPRE");
  ASSERT_NEAR(whole.times.back(), steps * dt, 1e-6);
  // Holds only if the second half counts on from 3300 s to 6600 s.
  ASSERT_NEAR(continued.times.back(), steps * dt, 1e-6);
  for (std::size_t p = 0; p < whole.x.size(); ++p) {
    // Waves at √(9.81 · 1) ≈ 3.1 m/s cover some 21 km in 6600 s, so the edges, 250 km off, do not
    // disturb these points.
    if (std::hypot(whole.x[p] - side / 2, whole.y[p] - side / 2) > 40000) continue;
    const double t = whole.times.back();
    const double u = continued.last("VELOCITY U")[p], v = continued.last("VELOCITY V")[p];
    ASSERT_NEAR(std::hypot(u, v) / speed, 1, 0.005) << p + 1;
    // A free current turns clockwise for f > 0: at f t = 6.6 it is 0.32 rad past a full turn, with
    // v negative.
    ASSERT_LT(std::hypot(u - speed * std::cos(f * t), v + speed * std::sin(f * t)), 0.02 * speed) << p + 1;
    // Tighter than against the exact turn, as both runs share the scheme's own error.
    ASSERT_NEAR(u, whole.last("VELOCITY U")[p], 1e-3 * speed) << p + 1;
    ASSERT_NEAR(v, whole.last("VELOCITY V")[p], 1e-3 * speed) << p + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, RotationRestart,
                         testing::Values("TREATMENT OF THE LINEAR SYSTEM = 2\n", "TREATMENT OF THE LINEAR SYSTEM = 1\n",
                                         "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 5\n"));

}  // namespace
}  // namespace quirval::test
