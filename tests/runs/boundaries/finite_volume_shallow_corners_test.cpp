// An inlet whose walls go on beside it, bent back from its line by a small angle, by every finite-volume scheme: the
// corner where the inlet meets a wall is half wall and half inlet whether its point carries the wall's codes or the
// inlet's, and the flow is the same under both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

constexpr double channel_length = 400.0;  // m
constexpr double discharge = 100.0;       // m³/s

struct Figures {
  double corner_off = 0;           ///< the farther of the inlet's two ends from the inlet's mean surface, m
  double inflow = 0, outflow = 0;  ///< at the last listed step, m³/s
  double lowest = 1e9;             ///< depth over the written steps, m
  std::vector<double> depth;       ///< at the end
};

/// A channel of 20 by 10 m cells, as irregular as a mesher leaves them, whose west side is an inlet from y = 20 to
/// 80 m; beyond its ends the walls turn back upstream by `turn_degrees`, their inner points moved alike. The ends of
/// the inlet carry the walls' codes or the inlet's.

Figures run_reach(int scheme, double turn_degrees, bool walls_at_ends) {
  Triangulation mesh =
      triangulate({.nx = 20, .ny = 10, .dx = 20, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true});
  const double slant = std::tan(turn_degrees * std::numbers::pi / 180);
  std::vector<bool> inlet(mesh.x.size()), wall_end(mesh.x.size());
  for (std::size_t p = 0; p < mesh.x.size(); ++p) {
    const double x = mesh.x[p], y = mesh.y[p];
    const double beyond = std::max({0.0, 20.0 - y, y - 80.0});
    if (x == 0) inlet[p] = beyond == 0 && !(walls_at_ends && (y == 20 || y == 80));
    mesh.x[p] = x - (1 - x / channel_length) * slant * beyond;
  }
  const FlowCase reach(
      mesh, [](double x, double) { return -2.0 - 1e-4 * x; },
      [&](double x, double y) {
        if (x == channel_length) return level_codes;
        for (std::size_t p = 0; p < mesh.x.size(); ++p)
          if (mesh.x[p] == x && mesh.y[p] == y && inlet[p]) return discharge_codes;
        return wall_codes;
      });
  const Outcome outcome =
      reach.run(compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
                        "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 3000.\nGRAPHIC PERIOD = 50\n"
                        "LISTING PERIOD = 100\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
                        "PRESCRIBED FLOWRATES = {};{}\nPRESCRIBED ELEVATIONS = 0.;0.\n"
                        "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
                        scheme, discharge, discharge));
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  Figures figures;
  if (!outcome.correct()) return figures;
  const Results results = read_results();
  std::vector<int> side;
  for (int p = 0; p < std::ssize(results.x); ++p)
    if (std::abs(results.x[p]) < 1e-9 && results.y[p] >= 20 - 1e-9 && results.y[p] <= 80 + 1e-9) side.push_back(p);
  std::ranges::sort(side, {}, [&](int p) { return results.y[p]; });
  const std::vector<double>& surface = results.last("FREE SURFACE");
  double mean = 0;
  for (const int p : side) mean += surface[p];
  mean /= static_cast<double>(side.size());
  for (const int p : {side.front(), side.back()})
    figures.corner_off = std::max(figures.corner_off, std::abs(surface[p] - mean));
  std::tie(figures.inflow, figures.outflow) = last_fluxes(outcome);
  figures.depth = results.last("WATER DEPTH");
  for (const auto& step : results.steps)
    figures.lowest = std::min(figures.lowest, std::ranges::min(step.at("WATER DEPTH")));
  return figures;
}

struct Row {
  int scheme;
  double turn;  ///< degrees
};

class ShallowCorners : public testing::TestWithParam<Row> {};

// Where the walls turned from the inlet by less than 25° (and later by less than 5°, where at 3° the two codings still
// parted by 6.5 to 22 cm), the corner's cell was held as one face with the mean normal:
// coded as a wall it passed nothing and its surface stood 4 to 14 cm below the inlet's mean, coded as the inlet's it
// passed water through its half along the wall and stood 1 to 7 cm above it, and the two codings parted by 7 to 24 cm.
TEST_P(ShallowCorners, AreHalfWallAndHalfInletUnderEitherCoding) {
  const auto& [scheme, turn] = GetParam();
  const Figures walled = run_reach(scheme, turn, true), open = run_reach(scheme, turn, false);
  ASSERT_FALSE(walled.depth.empty() || open.depth.empty());
  for (const Figures* run : {&walled, &open}) {
    SCOPED_TRACE(run == &walled ? "ends coded as walls" : "ends coded as the inlet's");
    EXPECT_NEAR(run->inflow, discharge, 0.005 * discharge);
    EXPECT_NEAR(run->outflow, discharge, 0.005 * discharge);
    EXPECT_GT(run->lowest, 1.5);
  }
  // The schemes give the same flow to 1e-9 m under both codings, but WAF parts them by up to 1.4 mm.
  EXPECT_LT(largest_difference(walled.depth, open.depth), 5e-3) << "between the two codings of the ends";
}

INSTANTIATE_TEST_SUITE_P(Schemes, ShallowCorners, testing::ValuesIn([] {
                           std::vector<Row> rows;
                           for (const double turn : {3.0, 10.0, 20.0})
                             for (int scheme = 0; scheme <= 6; ++scheme) rows.push_back({scheme, turn});
                           return rows;
                         }()),
                         [](const testing::TestParamInfo<Row>& row) {
                           return compose("Turn{}Scheme{}", static_cast<int>(row.param.turn), row.param.scheme);
                         });

}  // namespace
}  // namespace quirval::test
