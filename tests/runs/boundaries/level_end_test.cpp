// Where a level boundary ends and a wall goes on in line with it, the velocity that the characteristics carry to the
// end point, on fine meshes as users make them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

struct Peak {
  double speed = 0, x = 0, y = 0;
  int step = 0;
};

Peak peak_of(const Results& results) {
  Peak peak;
  for (std::size_t s = 0; s < results.steps.size(); ++s) {
    const std::vector<double>&u = results.steps[s].at("VELOCITY U"), &v = results.steps[s].at("VELOCITY V");
    for (std::size_t p = 0; p < u.size(); ++p)
      if (const double speed = std::hypot(u[p], v[p]); speed > peak.speed)
        peak = {speed, results.x[p], results.y[p], static_cast<int>(s)};
  }
  return peak;
}

struct Row {
  std::string name;
  double cell, time_step;
  int treatment;
  bool jitter;
};

Peak flood_basin(const Row& row) {
  const int nx = static_cast<int>(3000 / row.cell), ny = static_cast<int>(1000 / row.cell);
  const FlowCase basin(
      triangulate({.nx = nx,
                   .ny = ny,
                   .dx = row.cell,
                   .dy = row.cell,
                   .jitter = row.jitter ? 0.2 : 0.0,
                   .shuffle = true,
                   .random_diagonals = row.jitter}),
      [](double, double) { return -6.0; },
      [](double x, double y) { return x == 0 && y >= 300 && y <= 600 ? level_codes : wall_codes; });
  constexpr double period = 21600, amplitude = 2;
  std::string series = "T SL(1)\ns m\n";
  for (int j = 0; j <= 100; ++j)
    series += compose("{} {}\n", j * period / 100, -amplitude * std::cos(2 * std::numbers::pi * j / 100));
  write_file("Q2DIMP", series);
  const Outcome outcome = basin.run(
      compose("TIME STEP = {}\nDURATION = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 1000000\n"
              "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\nPRESCRIBED ELEVATIONS = 0.\n"
              "LIQUID BOUNDARIES FILE = 'Q2DIMP'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 35.\n"
              "VELOCITY DIFFUSIVITY = 1.\nSOLVER ACCURACY = 1.E-10\nTREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\n",
              row.time_step, period / 2, static_cast<int>(300 / row.time_step), -amplitude, row.treatment,
              row.treatment == 1 ? 7 : 1));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return peak_of(read_results());
}

class LevelEnds : public testing::TestWithParam<Row> {};

// A flood of 4 m in 3 hours through 300 m of the west side of a basin 3 km by 1 km, the wall going on in line beyond
// each end of the mouth, on cells of 25 m. Where the water enters, it brings no velocity along the boundary with it;
// the end point kept its own instead, the surface's pull towards the wall beside it added to it step after step, and
// the characteristics reached 17 m/s at the end point with the wave equation (25 m/s at steps of 7.5 s, 11 on a
// regular mesh), against 1.2 m/s on cells of 100 m.
TEST_P(LevelEnds, HoldTheSpeedOfTheFloodAtTheMouthsEnds) {
  const Peak peak = flood_basin(GetParam());
  EXPECT_LT(peak.speed, 2.0) << "at (" << peak.x << ", " << peak.y << "), record " << peak.step;
}

INSTANTIATE_TEST_SUITE_P(Flood, LevelEnds,
                         testing::Values(Row{"Basin", 25, 30, 2, true}, Row{"BasinShortSteps", 25, 7.5, 2, true},
                                         Row{"BasinRegular", 25, 30, 2, false}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
