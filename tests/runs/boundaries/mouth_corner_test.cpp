// Where a level boundary ends and a wall goes on in line with it, the flood that enters there and the velocity that
// the edge schemes carry from its end along the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// Over every written step: the largest speed anywhere, and the largest gap of the free surface between a wet point
/// of one of the sides and the mean of its two neighbours there.
struct Peaks {
  double speed = 0, surface_gap = 0;
};

Peaks peaks_of(const Results& results, const std::vector<std::vector<int>>& sides) {
  Peaks peaks;
  for (const auto& step : results.steps) {
    const std::vector<double>&u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    const std::vector<double>&h = step.at("WATER DEPTH"), &surface = step.at("FREE SURFACE");
    for (std::size_t p = 0; p < u.size(); ++p) peaks.speed = std::max(peaks.speed, std::hypot(u[p], v[p]));
    for (const std::vector<int>& side : sides)
      for (std::size_t k = 1; k + 1 < side.size(); ++k) {
        if (std::min({h[side[k - 1]], h[side[k]], h[side[k + 1]]}) < 0.1) continue;
        const double mean = 0.5 * (surface[side[k - 1]] + surface[side[k + 1]]);
        peaks.surface_gap = std::max(peaks.surface_gap, std::abs(surface[side[k]] - mean));
      }
  }
  return peaks;
}

struct Scheme {
  int advection, treatment;
};

std::string steering_of(const Scheme& scheme) {
  return compose("TYPE OF ADVECTION = {};5;1;1\nTREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\n", scheme.advection,
                 scheme.treatment, scheme.treatment == 1 ? 7 : 1);
}

/// The basin's mesh: 3 km by 1 km in cells of 100 m, as users mesh one.
Triangulation basin_mesh() {
  return triangulate(
      {.nx = 30, .ny = 10, .dx = 100, .dy = 100, .jitter = 0.2, .shuffle = true, .random_diagonals = true});
}

/// A flood of 4 m in 3 hours over a basin 6 m deep, through its level boundary.
Results flood(const FlowCase& basin, const Scheme& scheme) {
  const Outcome outcome = basin.run("TIME STEP = 30.\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 100\n" +
                                    basin_flood_keywords() + steering_of(scheme));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return read_results();
}

/// The flood enters through 300 m of the west side, each of whose ends has but one point inside beside it, as at the
/// mouth of examples/estuary.
Peaks flood_basin(const Scheme& scheme) {
  const FlowCase basin(
      basin_mesh(), [](double, double) { return -6.0; },
      [](double x, double y) { return x == 0 && y >= 300 && y <= 600 ? level_codes : wall_codes; });
  const Triangulation& mesh = basin.triangulation();
  for (int point = 0; point < std::ssize(mesh.x); ++point) {
    if (mesh.x[point] != 0 || (mesh.y[point] != 300 && mesh.y[point] != 600)) continue;
    EXPECT_EQ(std::ranges::count_if(mesh.triangles, [&](const auto& t) { return std::ranges::count(t, point) > 0; }),
              2);
  }
  const Results results = flood(basin, scheme);
  return peaks_of(results, {points_at_x(results, 0.0)});
}

/// The same basin leaning by 45°, a parallelogram whose whole west side is the mouth: at its ends the walls turn by 45°
/// and by 135° from it, and the velocity along them is not the velocity along the mouth.
Peaks flood_leaning_basin(const Scheme& scheme) {
  Triangulation mesh = basin_mesh();
  for (std::size_t point = 0; point < mesh.x.size(); ++point) mesh.x[point] += mesh.y[point];
  const FlowCase basin(
      std::move(mesh), [](double, double) { return -6.0; },
      [](double x, double y) { return std::abs(x - y) < 1e-6 ? level_codes : wall_codes; });
  const Results results = flood(basin, scheme);
  const auto side_at_y = [&](double y) {
    std::vector<int> side;
    for (int point = 0; point < std::ssize(results.x); ++point)
      if (results.y[point] == y) side.push_back(point);
    std::ranges::sort(side, {}, [&](int point) { return results.x[point]; });
    return side;
  };
  return peaks_of(results, {side_at_y(0.0), side_at_y(1000.0)});
}

/// Its tide over drying flats, whose mouth ends in the same way.
Peaks estuary(const Scheme& scheme) {
  const ScratchDirectory scratch;
  const Outcome outcome = run_example("estuary", "GRAPHIC PERIOD = 10\n" + steering_of(scheme));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  const Results results = read_results();
  return peaks_of(results, {points_at_x(results, 0.0)});
}

struct Row {
  std::string name;
  Peaks (*run)(const Scheme&);
  Scheme scheme;
};

class MouthCorners : public testing::TestWithParam<Row> {};

// The velocity of a mouth's end points across the wall that goes on in line with it. Carried by the edge schemes and
// by PSI along the wall segment into the wall point beside it, it drained that point, since the wall lets no water
// through, and the surface it lowered there drew a jet along the wall: examples/estuary reached 4.0 m/s at the corner
// by scheme 13 and 3.5 by PSI, against 1.7 by the characteristics, with its surface 0.33 m from point to point along
// the wall; the basin 2.2 to 2.4 m/s against 1.2 (1.5 against 1.1 with the coupled system). Where the walls turn from
// the mouth, the run blew up: 48 m/s on the leaning basin by scheme 13, 86 by PSI with the coupled system. The wall now
// turns the water that reaches it, and these schemes stay within the characteristics' speeds, their surface within a
// centimetre of theirs. The implicit N scheme kept the along-wall velocity of the estuary's mouth end while the flood
// entered, as the characteristics had, and reached 3.3 m/s there.
TEST_P(MouthCorners, CarryNoJetAlongTheWallBeside) {
  const Row& row = GetParam();
  const Peaks reference = row.run({1, row.scheme.treatment});
  const Peaks edges = row.run(row.scheme);
  EXPECT_LT(edges.speed, 1.1 * reference.speed);
  EXPECT_LT(edges.surface_gap, reference.surface_gap + 0.01);
}

INSTANTIATE_TEST_SUITE_P(Flood, MouthCorners,
                         testing::Values(Row{"Basin13", flood_basin, {13, 2}}, Row{"Basin3", flood_basin, {3, 2}},
                                         Row{"Basin5", flood_basin, {5, 2}}, Row{"Basin6", flood_basin, {6, 2}},
                                         Row{"Basin13Coupled", flood_basin, {13, 1}},
                                         Row{"Leaning13", flood_leaning_basin, {13, 2}},
                                         Row{"Leaning6Coupled", flood_leaning_basin, {6, 1}},
                                         Row{"Estuary13", estuary, {13, 2}}, Row{"Estuary6", estuary, {6, 2}},
                                         Row{"Estuary7Coupled", estuary, {7, 1}}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
