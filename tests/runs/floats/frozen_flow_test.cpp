// Floats in a flow that stands still: a solid-body rotation, whose paths are circles, and a uniform current, in the
// middle of a basin and close to its walls.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "library/advection/particles/particle_set.h"
#include "run/run.h"
#include "support/cases/flow_case.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

constexpr double centre = 500.0;                           ///< of the basin, 1 km square, m
constexpr double omega = 2.0 * std::numbers::pi / 3600.0;  ///< of the rotation, rad/s

struct Drop {
  double x, y;
};
const std::vector<Drop> drops = {{600.0, 500.0}, {500.0, 650.0}, {330.0, 400.0}, {640.0, 360.0}};
/// Floats whose circles in the rotation pass 15 to 20 m from the walls.
const std::vector<Drop> by_walls = {{980.0, 500.0}, {500.0, 985.0}, {500.0, 12.5}, {661.0, 950.0}};

/// The positions of the floats, by their labels from 1, in the last zone of the drogues file.
std::vector<Drop> last_positions(const std::string& file, std::size_t count) {
  std::istringstream zone(file.substr(file.rfind("ZONE")));
  std::string line;
  std::getline(zone, line);
  std::vector<Drop> positions(count, Drop{NAN, NAN});
  for (int tag = 0, colour = 0; std::getline(zone, line);) {
    Drop at{};
    if (std::sscanf(line.c_str(), "%d,%lf,%lf,%d", &tag, &at.x, &at.y, &colour) == 4 && tag >= 1 &&
        tag <= std::ssize(positions))
      positions[tag - 1] = at;
  }
  return positions;
}

/// Runs an hour of the frozen `u`, `v` in steps of `time_step`, with the floats `at` released at the first step.
std::vector<Drop> drift(const Field& u, const Field& v, double time_step, const std::vector<Drop>& at = drops) {
  const Field zero = [](double, double) { return 0.0; };
  const FlowCase basin(
      triangulate({.nx = 40, .ny = 40, .dx = 25.0, .dy = 25.0, .jitter = 0.2, .random_diagonals = true}), zero);
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", u},
                                {"VELOCITY V      M/S", v},
                                {"WATER DEPTH     M", [](double, double) { return 5.0; }},
                                {"BOTTOM          M", zero}});
  const int steps = static_cast<int>(std::lround(3600.0 / time_step));
  write_file("Q2DCAS",
             "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
             "PREVIOUS COMPUTATION FILE FORMAT = 'MOREVAND'\nCOMPUTATION CONTINUED = YES\n"
             "PREVIOUS COMPUTATION FILE = 'p'\nPROPAGATION = NO\nADVECTION OF VELOCITY = NO\n"
             "LAW OF BOTTOM FRICTION = 0\nGRAPHIC VARIABLES = 'U,V'\nMAXIMUM NUMBER OF FLOATS = 10\n"
             "FLOATS FILE = 'f'\nTIME STEP = " +
                 std::to_string(time_step) + "\nNUMBER OF TIME STEPS = " + std::to_string(steps) +
                 "\nGRAPHIC PERIOD = " + std::to_string(steps) + "\nFLOAT PRINTOUT PERIOD = " + std::to_string(steps) +
                 "\n");
  Study study;
  study.flow.particles.flot = [&at](ParticleSet& floats, const ParticleClock& clock) {
    if (clock.step != 1) return;
    for (int tag = 1; const Drop& drop : at) floats.add_particle(tag++, Coordinates{drop.x, drop.y});
  };
  {
    const ListingCapture listing;
    run(study);
    EXPECT_TRUE(listing.contains("CORRECT END OF RUN"));
  }
  // The flow stood still.
  const Results results = read_results();
  for (std::size_t i = 0; i < results.x.size(); ++i) {
    EXPECT_NEAR(results.last("VELOCITY U")[i], u(results.x[i], results.y[i]), 1e-12);
    EXPECT_NEAR(results.last("VELOCITY V")[i], v(results.x[i], results.y[i]), 1e-12);
  }
  return last_positions(read_file("Q2DFLO"), at.size());
}

// After one turn of the rotation each float is back where it started, at the radius it started from; a step of 60 s
// turns it by 6°. A uniform current carries each float by its velocity times the time.
TEST(FloatsInAFrozenFlow, KeepTheirCircleAndTheirCurrent) {
  const Field around_u = [](double, double y) { return -omega * (y - centre); };
  const Field around_v = [](double x, double) { return omega * (x - centre); };
  for (const double time_step : {10.0, 60.0, 120.0}) {
    SCOPED_TRACE(time_step);
    const std::vector<Drop> ends = drift(around_u, around_v, time_step);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const double start = std::hypot(drops[i].x - centre, drops[i].y - centre);
      const double end = std::hypot(ends[i].x - centre, ends[i].y - centre);
      EXPECT_NEAR(end / start, 1.0, 0.01) << "float " << i + 1;
      EXPECT_NEAR(std::hypot(ends[i].x - drops[i].x, ends[i].y - drops[i].y), 0.0, 0.02 * start);
    }
  }
  const Field east = [](double, double) { return 0.05; }, north = [](double, double) { return -0.03; };
  const std::vector<Drop> ends = drift(east, north, 60.0);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_NEAR(ends[i].x, drops[i].x + 0.05 * 3600.0, 1e-6) << "float " << i + 1;
    EXPECT_NEAR(ends[i].y, drops[i].y - 0.03 * 3600.0, 1e-6) << "float " << i + 1;
  }
}

// Near the walls as in the middle: after one turn each float is back where it started.
TEST(FloatsNearTheWalls, KeepTheirCircleAndSlideAlongAWall) {
  const Field around_u = [](double, double y) { return -omega * (y - centre); };
  const Field around_v = [](double x, double) { return omega * (x - centre); };
  for (const double time_step : {10.0, 60.0}) {
    SCOPED_TRACE(time_step);
    const std::vector<Drop> ends = drift(around_u, around_v, time_step, by_walls);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const double start = std::hypot(by_walls[i].x - centre, by_walls[i].y - centre);
      const double end = std::hypot(ends[i].x - centre, ends[i].y - centre);
      EXPECT_NEAR(end / start, 1.0, 0.01) << "float " << i + 1;
      EXPECT_NEAR(std::hypot(ends[i].x - by_walls[i].x, ends[i].y - by_walls[i].y), 0.0, 0.02 * start)
          << "float " << i + 1;
    }
  }
  // A current east and a little north: the floats reach the east wall and go on north along it, at most to the corner.
  const Field east = [](double, double) { return 0.05; }, north = [](double, double) { return 0.01; };
  const std::vector<Drop> ends = drift(east, north, 60.0, by_walls);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    EXPECT_NEAR(ends[i].x, std::min(by_walls[i].x + 0.05 * 3600.0, 1000.0), 1e-6) << "float " << i + 1;
    EXPECT_NEAR(ends[i].y, std::min(by_walls[i].y + 0.01 * 3600.0, 1000.0), 1e-6) << "float " << i + 1;
  }
}

}  // namespace
}  // namespace quirval::test
