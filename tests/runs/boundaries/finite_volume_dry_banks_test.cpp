// A river between banks that stand above its level, by every finite-volume scheme: the corners where its inlet and its
// outlet meet the banks stay dry, no depth goes below zero, the discharge passes, and the water that the fields hold is
// the water that the balance counts, whether the end points of the liquid boundaries are coded as walls or as the
// boundary's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

constexpr double channel_length = 400.0, channel_width = 100.0;  // m
constexpr double discharge = 100.0;                              // m³/s

/// The bed across the channel, against the level 0 of the outlet: 2 m below it from 40 m off each bank on, `next` one
/// cell in from each bank, `bank` at the banks themselves, linear in between, and falling along the channel by `slope`.
/// Where `corners_dry`, no water reaches the corners of the contour.
struct Banks {
  const char* name;
  double bank, next;  ///< m
  double slope;
  bool corners_dry;
};

double bed(const Banks& banks, double x, double y) {
  const double off = std::min(y, channel_width - y);
  const double across = off < 20   ? banks.bank + (banks.next - banks.bank) * off / 20
                        : off < 40 ? banks.next + (-2.0 - banks.next) * (off - 20) / 20
                                   : -2.0;
  return across - banks.slope * x;
}

struct Figures {
  double lowest = std::numeric_limits<double>::infinity();  ///< depth over every written step, m
  double corner = 0;               ///< the deepest of the four corners of the contour at the end, m
  double unbalanced = 0;           ///< the volume gained by the fields less the one that the balance says entered, m³
  double listed_lost = 0;          ///< what the balance itself calls lost, m³
  double inflow = 0, outflow = 0;  ///< at the last listed step, m³/s
  double above_the_river = 0;      ///< the deepest point of the inlet whose bed stands above the river, at the end, m
  std::vector<double> depth;       ///< at the end
};

/// 2000 s from still water at the outlet's level, in cells of 20 m, every step written.
Figures run_reach(int scheme, const Banks& banks, bool walls_at_ends) {
  const FlowCase reach(
      irregular_channel(20), [&](double x, double y) { return bed(banks, x, y); },
      [=](double x, double y) {
        if (walls_at_ends && (y == 0 || y == channel_width)) return wall_codes;
        return x == 0 ? discharge_codes : x == channel_length ? level_codes : wall_codes;
      });
  const Outcome outcome =
      reach.run(compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
                        "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 2000.\nGRAPHIC PERIOD = 1\n"
                        "LISTING PERIOD = 100\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
                        "PRESCRIBED FLOWRATES = {};{}\nPRESCRIBED ELEVATIONS = 0.;0.\n"
                        "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
                        scheme, discharge, discharge));
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  Figures figures;
  if (!outcome.correct()) return figures;
  const Results results = read_results();
  for (const auto& step : results.steps)
    figures.lowest = std::min(figures.lowest, std::ranges::min(step.at("WATER DEPTH")));
  figures.depth = results.last("WATER DEPTH");
  for (int point = 0; point < std::ssize(figures.depth); ++point)
    if ((results.x[point] == 0 || results.x[point] == channel_length) &&
        (results.y[point] == 0 || results.y[point] == channel_width))
      figures.corner = std::max(figures.corner, figures.depth[point]);
  const std::vector<double>& surface = results.last("FREE SURFACE");
  double river = std::numeric_limits<double>::infinity();
  for (int point = 0; point < std::ssize(figures.depth); ++point)
    if (results.x[point] == 0 && figures.depth[point] > 0.05) river = std::min(river, surface[point]);
  for (int point = 0; point < std::ssize(figures.depth); ++point)
    if (results.x[point] == 0 && surface[point] - figures.depth[point] > river)
      figures.above_the_river = std::max(figures.above_the_river, figures.depth[point]);
  figures.unbalanced = reach.integral(figures.depth) - reach.integral(results.steps.front().at("WATER DEPTH")) -
                       outcome.value_after("VOLUME THAT ENTERED THE DOMAIN:");
  figures.listed_lost = outcome.value_after("TOTAL VOLUME LOST             :");
  std::tie(figures.inflow, figures.outflow) = last_fluxes(outcome);
  return figures;
}

struct Row {
  int scheme;
  Banks banks;
};

class DryBanks : public testing::TestWithParam<Row> {};

// The corner of a liquid boundary coded as a wall passes water through the half of its cell that lies along the
// boundary, under the conditions of its liquid neighbour. It used to take that neighbour's prescribed depth as its
// own: on banks 0.8 m above the level, beside a point 0.3 m below it, the corners of the outlet stood under 0.16 to
// 0.27 m of water by every scheme, where the same corners coded as the boundary's stay dry. Where every point of the
// banks' first cell stands above the level, Roe's scheme drained the points at the edge of the water to 1 cm below
// zero: the waves of the step in the bottom took from them what they did not hold.
TEST_P(DryBanks, TheCornersStayDryAndNoDepthGoesBelowZero) {
  const auto& [scheme, banks] = GetParam();
  const Figures walled = run_reach(scheme, banks, true), open = run_reach(scheme, banks, false);
  ASSERT_FALSE(walled.depth.empty() || open.depth.empty());
  for (const Figures* run : {&walled, &open}) {
    SCOPED_TRACE(run == &walled ? "end points coded as walls" : "end points coded as the boundary's");
    EXPECT_GE(run->lowest, 0.0);
    if (banks.corners_dry) {
      EXPECT_LT(run->corner, 1e-3);
    }
    // The ridge of the ditch, 0.5 m above the level, stood under 6 to 13 cm of water that the inlet went on feeding.
    EXPECT_LT(run->above_the_river, 5e-3) << "on a point of the inlet above the river";
    EXPECT_NEAR(run->inflow, discharge, 0.005 * discharge);
    EXPECT_NEAR(run->outflow, discharge, 0.005 * discharge);
    // The listing gives the volume that entered to seven digits: a few 1e-4 m³ here.
    EXPECT_NEAR(run->unbalanced, 0.0, 0.01);
    EXPECT_NEAR(run->listed_lost, 0.0, 1e-6);
  }
  // Where the corners stay dry, the two codings give the same flow. Behind a ridge that stands above the river, the
  // ridge's point of the inlet takes none of the discharge; a corner in the ditch coded as a wall takes the conditions
  // of that point, and so none either, while one coded as the inlet's own takes its share: the depths of the two part
  // by 0.10 to 0.21 m. They agreed while the ridge, under 6 to 8 cm of water 0.19 to 0.21 m above the river, went on
  // taking the discharge at the river's speed.
  if (banks.corners_dry) {
    EXPECT_LT(largest_difference(walled.depth, open.depth), 1e-6) << "between the two codings of the end points";
  }
}

// Along the walls runs a ditch 0.2 m above the level, behind a ridge 0.5 m above it: the inlet fills it over the
// ridge, and the corners of the outlet in it stood 0.22 to 0.31 m deep where they were coded as walls, from the level
// of a dry neighbour taken as its bed.
constexpr Banks high_corners{"HighCorners", 0.8, -0.3, 1e-4, true},
    dry_first_cells{"DryFirstCells", 2.0, 0.5, 1e-3, true},
    ditch_at_the_walls{"DitchAtTheWalls", 0.2, 0.5, 1e-4, false};

INSTANTIATE_TEST_SUITE_P(Schemes, DryBanks, testing::ValuesIn([] {
                           std::vector<Row> rows;
                           for (const Banks& banks : {high_corners, dry_first_cells, ditch_at_the_walls})
                             for (int scheme = 0; scheme <= 6; ++scheme) rows.push_back({scheme, banks});
                           return rows;
                         }()),
                         [](const testing::TestParamInfo<Row>& row) {
                           return compose("{}Scheme{}", row.param.banks.name, row.param.scheme);
                         });

}  // namespace
}  // namespace quirval::test
