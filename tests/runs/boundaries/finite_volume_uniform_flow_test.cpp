// Every finite-volume scheme holds the uniform flow of a sloping channel between a discharge inlet and a level outlet
// whose end points are walls: near the normal depth, as near as the scheme's order allows, and without a rise where the
// outlet meets the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// 2000 m by 100 m on a slope of 1e-3, 100 m³/s.
constexpr double channel_length = 2000, channel_width = 100, slope = 1e-3, discharge = 100;

/// A law of the bed, and the normal depth of the channel under it: g h S = CF u² / 2 with u = q / h.
struct Bed {
  int law;
  double coefficient, normal_depth;
};
constexpr Bed strickler{3, 40.0, 0.8686};
/// 2 (κ / ln(11.036 h / ks))² for a sand roughness of 0.04125 m.
constexpr Bed nikuradse{5, 0.04125, 0.8243};

struct Scheme {
  int option;
  double departure;  ///< the most that the depth of the reach's middle may lie off the normal depth at 20 m cells
  bool first_order;  ///< the departure then halves with the cell
};

/// The depth along the middle of the reach, x from 400 to 1200 m, less the normal depth, relative; and the depths along
/// the inlet and the outlet from south to north.
struct Uniformity {
  double departure = 0;
  std::vector<double> inlet, outlet;
};

/// Runs the channel in square cells of about `cell` m, as irregular as a mesher leaves them, from the uniform flow at
/// the normal depth until it has settled.
Uniformity settle(int scheme, double cell, bool walls_at_ends, const Bed& bed = strickler) {
  const double normal_depth = bed.normal_depth;
  const int across = static_cast<int>(std::lround(channel_width / cell));
  const FlowCase channel(
      triangulate({.nx = static_cast<int>(std::lround(channel_length / cell)),
                   .ny = across,
                   .dx = cell,
                   .dy = channel_width / across,
                   .jitter = 0.2,
                   .shuffle = true,
                   .random_diagonals = true}),
      [](double x, double) { return slope * (channel_length - x); },
      [=](double x, double y) {
        if (walls_at_ends && (y == 0 || y == channel_width)) return wall_codes;
        return x == 0 ? discharge_codes : x == channel_length ? level_codes : wall_codes;
      });
  channel.write_fields(
      "Q2DPRE", {{"VELOCITY U      M/S", [=](double, double) { return discharge / channel_width / normal_depth; }},
                 {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                 {"WATER DEPTH     M", [=](double, double) { return normal_depth; }},
                 {"BOTTOM          M", [](double x, double) { return slope * (channel_length - x); }}});
  // The liquid boundaries are numbered as the contour meets them: both get both values.
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nEQUATIONS = 'SAINT-VENANT FV'\n"
              "FINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\nDESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\n"
              "DURATION = 7200.\nGRAPHIC PERIOD = 1000000\nLISTING PERIOD = 1000000\n"
              "PRESCRIBED ELEVATIONS = {F6.4} ; {F6.4}\nPRESCRIBED FLOWRATES = {F5.1} ; {F5.1}\n"
              "LAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = {}\n",
              scheme, normal_depth, normal_depth, discharge, discharge, bed.law, bed.coefficient));
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  if (!outcome.correct()) return {};

  const Results results = read_results();
  const std::vector<double>& depth = results.last("WATER DEPTH");
  Uniformity uniformity;
  int count = 0;
  for (std::size_t point = 0; point < depth.size(); ++point)
    if (results.x[point] >= 400 && results.x[point] <= 1200) uniformity.departure += depth[point], ++count;
  uniformity.departure = uniformity.departure / count / normal_depth - 1;
  for (const int point : points_at_x(results, 0)) uniformity.inlet.push_back(depth[point]);
  for (const int point : points_at_x(results, channel_length)) uniformity.outlet.push_back(depth[point]);
  return uniformity;
}

class UniformFlow : public testing::TestWithParam<Scheme> {};

// The schemes of first order put the bottom's push and the spread of the surface's slope one cell off: in the middle
// of the reach the depth lies 2.2 % below the normal depth at 20 m cells for HLLC, 4.9 % at 40 m and 1.2 % at 10 m
// (docs/validation.md gives every scheme). The end points of the inlet and of the outlet, where they were walls, used
// to pass nothing through their half of it: the flow that met them stood up to 0.36 m above the outlet's level, and
// the depth dipped by up to 0.37 m at the inlet's. Where they were the boundary's, their cells passed water through
// the wall, the inlet's corners stood up to 5 cm above its middle, and their velocity ran 0.4 to 0.6 m/s into the
// walls.
TEST_P(UniformFlow, SitsNearTheNormalDepthWithoutARiseOrADipAtTheEnds) {
  const Scheme& scheme = GetParam();
  const auto mean = [](const std::vector<double>& depths) {
    double sum = 0;
    for (const double depth : depths) sum += depth;
    return sum / static_cast<double>(depths.size());
  };
  const Uniformity walled = settle(scheme.option, 20.0, true);
  ASSERT_FALSE(walled.outlet.empty() || walled.inlet.empty());
  EXPECT_LT(std::abs(walled.departure), scheme.departure);
  if (scheme.first_order) {
    // First order: the departure halves with the cell; a fault in a boundary or a source would stay.
    const double ratio = settle(scheme.option, 40.0, true).departure / walled.departure;
    EXPECT_GT(ratio, 1.7);
    EXPECT_LT(ratio, 2.5);
  }
  for (const auto* side : {&walled.inlet, &walled.outlet})
    for (const double end : {side->front(), side->back()}) EXPECT_NEAR(end, mean(*side), 0.004);

  // Where the liquid boundary's own codes hold at its end points, their cells are the same halves of wall and
  // boundary, and the flow is the same.
  const Uniformity open = settle(scheme.option, 20.0, false);
  ASSERT_EQ(open.inlet.size(), walled.inlet.size());
  ASSERT_EQ(open.outlet.size(), walled.outlet.size());
  EXPECT_NEAR(open.departure, walled.departure, 1e-6);
  for (std::size_t k = 0; k < walled.inlet.size(); ++k) EXPECT_NEAR(open.inlet[k], walled.inlet[k], 1e-6);
  for (std::size_t k = 0; k < walled.outlet.size(); ++k) EXPECT_NEAR(open.outlet[k], walled.outlet[k], 1e-6);
}

// The rough bed of Nikuradse's law holds its own normal depth as near as the scheme holds that of Strickler's.
TEST_P(UniformFlow, SitsNearTheNormalDepthOfARoughBed) {
  const Uniformity walled = settle(GetParam().option, 20.0, true, nikuradse);
  ASSERT_FALSE(walled.inlet.empty());
  EXPECT_LT(std::abs(walled.departure), GetParam().departure);
}

INSTANTIATE_TEST_SUITE_P(Schemes, UniformFlow,
                         testing::Values(Scheme{0, 0.023, true}, Scheme{1, 0.01, true}, Scheme{2, 0.004, false},
                                         Scheme{3, 0.015, true}, Scheme{4, 0.029, true}, Scheme{5, 0.025, true},
                                         Scheme{6, 0.004, false}),
                         [](const testing::TestParamInfo<Scheme>& row) {
                           return compose("Scheme{}", row.param.option);
                         });

}  // namespace
}  // namespace quirval::test
