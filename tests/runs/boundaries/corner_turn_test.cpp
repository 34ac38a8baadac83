// Where a level boundary ends and the wall beside it turns from it, the velocity of the water that enters there, on
// fine meshes as users make them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// The basin's level boundary: 300 m of its west side whose walls turn by `turn` degrees at its ends, the whole
/// west side (the walls at right angles), or the whole west side and 300 m of the north side beside it, a corner
/// between two liquid boundaries.
struct Mouth {
  enum Kind { turned, whole_side, two_sides } kind = turned;
  double turn = 0;

  /// Its length, m.
  double width() const { return kind == turned ? 300 : kind == whole_side ? 1000 : 1300; }
  /// Its corners: the ends of the level boundary, or where its two sides meet.
  std::vector<std::pair<double, double>> corners() const {
    if (kind == turned) return {{0, 300}, {0, 600}};
    if (kind == whole_side) return {{0, 0}, {0, 1000}};
    return {{0, 1000}};
  }
  bool is_level(double x, double y) const {
    if (kind == turned) return x == 0 && y >= 300 && y <= 600;
    return x == 0 || (kind == two_sides && y == 1000 && x <= 300);
  }
};

struct Row {
  std::string name;
  Mouth mouth;
  int advection = 1, treatment = 2;
  double time_step = 30;
  double duration = 10800;  ///< s: the coupled system's rows run the flood's first hour, by which it ran away
  double cell = 25;         ///< m
  bool thompson = false;    ///< the mouth's values from its characteristics
};

struct Flood {
  double largest_speed = 0;  ///< within 100 m of the mouth's corners, over every written step, m/s
  double mean_speed = 0;     ///< through the mouth at the tide's fastest rise, if the basin rose with it, m/s
};

/// A flood of 4 m in 3 hours over a basin 3 km by 1 km and 6 m deep, in cells of `row.cell`: inner points moved by up
/// to a fifth of a cell, diagonals drawn at random. West of x = 0 along the wall beyond each end of a turned mouth, the
/// points move east, less and less towards the east side.
Flood flood(const Row& row) {
  constexpr double depth = 6, amplitude = 2, period = 21600;
  const double cell = row.cell;
  const Mouth& mouth = row.mouth;
  Triangulation mesh = turned_mouth_basin(cell, mouth.kind == Mouth::turned ? mouth.turn : 0);
  const FlowCase basin(
      std::move(mesh), [](double, double) { return -depth; },
      [&](double x, double y) { return mouth.is_level(x, y) ? level_codes : wall_codes; });
  const Outcome outcome = basin.run(
      compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 1000000\n{}"
              "TYPE OF ADVECTION = {};5;1;1\nTREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\n{}",
              row.time_step, static_cast<int>(300 / row.time_step), basin_flood_keywords(row.duration), row.advection,
              row.treatment, row.treatment == 1 ? 7 : 1, row.thompson ? "LIQUID BOUNDARY OPTIONS = 2\n" : ""));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  const Results results = read_results();

  Flood flood;
  const double area = basin.integral(std::vector<double>(results.x.size(), 1.0));
  flood.mean_speed = area * amplitude * 2 * std::numbers::pi / period / (mouth.width() * depth);
  for (const auto& step : results.steps) {
    const std::vector<double>&u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    for (std::size_t p = 0; p < u.size(); ++p)
      for (const auto& [x, y] : mouth.corners())
        if (std::hypot(results.x[p] - x, results.y[p] - y) <= 100)
          flood.largest_speed = std::max(flood.largest_speed, std::hypot(u[p], v[p]));
  }
  return flood;
}

class CornerTurns : public testing::TestWithParam<Row> {};

// Where the walls turned from the mouth by 30 or 45 degrees, the points beside the wall point at each end kept the
// velocity of the last step while water entered, with nothing upstream to carry it on, and ran down the surface
// towards the wall point step after step: 11 to 13 m/s by the characteristics (21 at steps of 15 s, 11 with the coupled
// system), 3 to 5 by the edge schemes, PSI and SUPG, 25 by the implicit N scheme, where the flood passes the mouth at
// about 1 m/s (PSI with the coupled system 6 m/s, and 19 where the walls go on in line, from its own burst). The speed
// near the corners now stays within twice the mouth's mean, as where the walls go on in line, meet the mouth at right
// angles, or where two liquid boundaries meet.
//
// With the walls in line, on cells of 12.5 and 6.25 m, the end point of the mouth took each step's pull of the surface
// towards the wall point beyond it as its velocity along the mouth, the wall point took that velocity through the
// characteristics and drew its own surface down, and the end ran away: 22 m/s at steps of 15 s on the 12.5 m cells,
// 6.1 at 30 s (2.4 coupled within 45 minutes), and 11 m/s within half an hour at 7.5 s on the 6.25 m cells, the run
// ending correctly. The rows hold the 12.5 m cells by the wave equation; the coupled system and the 6.25 m cells take
// minutes to show it, and docs/validation.md gives their figures. With the walls turned 45° on the 12.5 m cells the
// level held as read still lets the ends run to 19 to 28 m/s; the characteristics of a Thompson boundary hold them.
TEST_P(CornerTurns, KeepTheFloodsSpeedNearTheMouthsCorners) {
  const Flood result = flood(GetParam());
  EXPECT_LT(result.largest_speed, 2 * result.mean_speed) << "mean speed through the mouth " << result.mean_speed;
}

INSTANTIATE_TEST_SUITE_P(
    Flood, CornerTurns,
    testing::Values(Row{"InLine", {Mouth::turned, 0}}, Row{"Turn30", {Mouth::turned, 30}},
                    Row{"Turn45", {Mouth::turned, 45}}, Row{"Turn45ShortSteps", {Mouth::turned, 45}, 1, 2, 15},
                    Row{"Turn45Coupled", {Mouth::turned, 45}, 1, 1, 30, 3600},
                    Row{"Turn45Edges", {Mouth::turned, 45}, 13}, Row{"Turn45Psi", {Mouth::turned, 45}, 6},
                    Row{"Turn45PsiCoupled", {Mouth::turned, 45}, 6, 1, 30, 3600},
                    Row{"Turn60Edges", {Mouth::turned, 60}, 14},
                    Row{"Turn30ImplicitN", {Mouth::turned, 30}, 7, 1, 30, 3600},
                    Row{"Turn45Supg", {Mouth::turned, 45}, 2, 1, 30, 3600}, Row{"RightAngles", {Mouth::whole_side}},
                    Row{"InLineFineCells", {Mouth::turned, 0}, 1, 2, 15, 10800, 12.5},
                    Row{"InLineFineCellsLongSteps", {Mouth::turned, 0}, 1, 2, 30, 10800, 12.5},
                    Row{"Turn45FineCellsThompson", {Mouth::turned, 45}, 1, 2, 15, 10800, 12.5, true},
                    Row{"TwoLiquidBoundaries", {Mouth::two_sides}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
