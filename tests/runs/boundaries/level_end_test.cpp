// Where a level boundary ends and a wall goes on in line with it, the velocity that the characteristics carry to the
// end point, on fine meshes as users make them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
  const Outcome outcome =
      basin.run(compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 1000000\n{}"
                        "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\n",
                        row.time_step, static_cast<int>(300 / row.time_step), basin_flood_keywords(), row.treatment,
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

/// A beach 200 m by 60 m on a slope of 1 in 50 floods from the sea, which brings a dye of 1 g/L onto it, carried by
/// `tracer_scheme`, for `duration` seconds with the `extra` keywords: the smallest and the largest dye over the records
/// from `from` seconds at the points deeper than `deeper_than`. The sea lies over y = 5..55 of the side x = 0, or over
/// all of it.
struct DyeRange {
  double smallest = 0, largest = 0;
};

DyeRange flooding_beach_range(int tracer_scheme, bool whole_side, const std::string& extra = "DURATION = 600.\n",
                              double from = 0, double deeper_than = 1e-3) {
  const FlowCase beach(
      triangulate({.nx = 20, .ny = 6, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return -2.0 + x / 50; },
      [=](double x, double y) {
        return x == 0 && (whole_side || (y > 5 && y < 55)) ? BoundaryCodes{5, 4, 4, 5} : wall_codes;
      });
  const Outcome outcome = beach.run(compose(
      "TIME STEP = 2.\nGRAPHIC PERIOD = 10\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
      "INITIAL ELEVATION = -1.\nPRESCRIBED ELEVATIONS = 1.5\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
      "TIDAL FLATS OPTION = 1\nTREATMENT OF NEGATIVE DEPTHS = 2\nNUMBER OF TRACERS = 1\n"
      "NAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 1.\n"
      "GRAPHIC VARIABLES = 'U,V,H,T1'\nTYPE OF ADVECTION = 1;5;{};1\nSUPG OPTION = 2;0\n{}",
      tracer_scheme, extra));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  DyeRange range;
  const Results results = read_results();
  for (std::size_t s = 0; s < results.steps.size(); ++s) {
    if (results.times[s] < from) continue;
    const std::vector<double>&h = results.steps[s].at("WATER DEPTH"), &dye = results.steps[s].at("DYE");
    for (std::size_t p = 0; p < h.size(); ++p)
      if (h[p] > deeper_than) range = {std::min(range.smallest, dye[p]), std::max(range.largest, dye[p])};
  }
  return range;
}

double flooding_beach_dye(int tracer_scheme, bool whole_side) {
  return flooding_beach_range(tracer_scheme, whole_side).largest;
}

// The wall corner (0, 60) beside the end of the sea's boundary: the velocity that ran along the boundary at its end
// carried the water there along the wall, and SUPG's dye grew in 3.5 m of water. SUPG is not bounded on the flooding
// flats (see the whole side); the end of the boundary adds little to that, and the characteristics keep the dye at 1.
TEST(FloodingBeach, KeepsTheDyeNearItsInputsBesideTheSeasEnd) {
  EXPECT_LT(flooding_beach_dye(2, false), 1.25 * flooding_beach_dye(2, true));
  EXPECT_LT(flooding_beach_dye(1, false), 1.0 + 1e-6);
}

struct FilledRow {
  std::string name;
  int tracer_scheme;
  std::string keywords;
};

class FilledBeach : public testing::TestWithParam<FilledRow> {};

// Once the basin has filled, the flow leaves the wall corner (0, 60) beside the sea's end a velocity into the water,
// which SUPG's u·∇T took for an inflow with no value: the dye there and at its neighbour along the wall grew without
// bound, at every upwinding of the depth and faster when the tracers are wholly implicit. Over the filled basin, in the
// water deeper than 1 m, the dye stays within its inputs' range 0..1 up to the overshoot that SUPG's flood front
// leaves with the sea over the whole side, where the boundary has no end beside the water.
TEST_P(FilledBeach, KeepsTheDyeWithinItsInputsBesideTheSeasEnd) {
  const std::string keywords = "DURATION = 2400.\n" + GetParam().keywords;
  const DyeRange range = flooding_beach_range(GetParam().tracer_scheme, false, keywords, 600, 1.0);
  const DyeRange without_end = flooding_beach_range(GetParam().tracer_scheme, true, keywords, 600, 1.0);
  EXPECT_GT(range.smallest, -0.25);
  EXPECT_LT(range.largest, 1.25 * std::max(1.0, without_end.largest));
}

INSTANTIATE_TEST_SUITE_P(Filled, FilledBeach,
                         testing::Values(FilledRow{"Supg", 2, ""},
                                         FilledRow{"SupgDepthUpwound", 2, "SUPG OPTION = 2;1\n"},
                                         FilledRow{"SupgImplicit", 2, "IMPLICITATION FOR TRACERS = 1.\n"},
                                         FilledRow{"SupgClassical", 2, "SUPG OPTION = 2;0;1\n"},
                                         FilledRow{"Characteristics", 1, ""}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
