// The surface around a point source in still water: it rises smoothly about the source's point, with no alternation
// from point to point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double cell = 10.0, depth = 0.5, discharge = 10.0, strickler = 30.0, g = 9.81;

// Linear elements carry the source's water out of its point's patch, of radius one cell, with velocities that rise
// from 0 at the point to U at its neighbours: Q = (2π/3) h U dx. Its head over its neighbours is then that of the
// spreading flow, U²/2g, and the loss to the bed over a cell at that speed, U²/(K² h^(4/3)) dx.
double spreading_speed() { return 3.0 * discharge / (2.0 * std::numbers::pi * depth * cell); }
double spreading_head() {
  const double u = spreading_speed();
  return u * u / (2.0 * g) + u * u / (strickler * strickler * std::pow(depth, 4.0 / 3.0)) * cell;
}

struct Basin {
  const char* name;
  bool irregular;
  double strip_bottom;  ///< of the points west of x = 45 m; the basin's bed is at 0
  double source_x;
  std::string steering = {};

  friend void PrintTo(const Basin& row, std::ostream* out) { *out << row.name; }
};

class PointSourceSurface : public testing::TestWithParam<Basin> {};

// A basin of 400 m by 400 m, 0.5 m of still water, and a source of 10 m³/s, in its middle or one cell from the foot of
// a strip that stands dry (a dyke) or under 5 cm of water, under the wave equation. Over the minute before its waves
// come back from the walls its point stands above the mean of its neighbours by no more than the order of the head of
// the flow that spreads from it at every step: half as much again, for the first seconds, while that flow gathers
// speed. No neighbour falls below the still water by more than that flow's U²/2g.
TEST_P(PointSourceSurface, RisesSmoothlyAboutTheSource) {
  const Basin& row = GetParam();
  const FlowCase basin(triangulate({.nx = 40,
                                    .ny = 40,
                                    .dx = cell,
                                    .dy = cell,
                                    .jitter = row.irregular ? 0.2 : 0.0,
                                    .shuffle = row.irregular,
                                    .random_diagonals = row.irregular}),
                       [&](double x, double) { return x < 45.0 ? row.strip_bottom : 0.0; });
  const Outcome outcome = basin.run(compose(
      "TIME STEP = 2.\nNUMBER OF TIME STEPS = 60\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\n"
      "DISCHARGES OF THE SOURCES = {}\nABSCISSAE OF THE SOURCES = {}\nORDINATES OF THE SOURCES = 200.\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = {}\nGRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'S'\n"
      "SOLVER ACCURACY = 1.E-10\n{}",
      depth, discharge, row.source_x, strickler, row.steering));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Triangulation& mesh = basin.triangulation();
  std::size_t source = 0;
  for (std::size_t p = 0; p < mesh.x.size(); ++p)
    if (std::hypot(mesh.x[p] - row.source_x, mesh.y[p] - 200.0) <
        std::hypot(mesh.x[source] - row.source_x, mesh.y[source] - 200.0))
      source = p;
  std::set<std::size_t> neighbours;
  for (const auto& triangle : mesh.triangles)
    for (const int point : triangle)
      if (static_cast<std::size_t>(point) == source)
        for (const int other : triangle)
          if (static_cast<std::size_t>(other) != source) neighbours.insert(static_cast<std::size_t>(other));

  const Results results = read_results();
  const double head = spreading_head(), speed = spreading_speed();
  for (std::size_t k = 1; k < results.steps.size(); ++k) {
    const std::vector<double>& surface = results.steps[k].at("FREE SURFACE");
    double sum = 0.0, lowest = surface[source];
    for (const std::size_t point : neighbours) {
      sum += surface[point];
      lowest = std::min(lowest, surface[point]);
    }
    const double above = surface[source] - sum / static_cast<double>(neighbours.size());
    ASSERT_LE(above, 1.5 * head) << "at " << results.times[k] << " s";
    ASSERT_GE(lowest, depth - speed * speed / (2.0 * g)) << "at " << results.times[k] << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, PointSourceSurface,
                         testing::Values(Basin{"Open", false, 0.0, 200.0}, Basin{"OpenIrregular", true, 0.0, 200.0},
                                         Basin{"BesideADyke", false, 4.0, 60.0},
                                         Basin{"BesideADykeIrregular", true, 4.0, 60.0},
                                         Basin{"BesideAShallowStripIrregular", true, 0.45, 60.0}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
