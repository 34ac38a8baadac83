// A discharge inlet across part of a side, whose walls go on in line with it, on an irregular mesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A reach 600 m by 120 m in cells of 10 m by 5 m, jittered, cut at random and shuffled, on a slope of 4e-4:
/// 200 m³/s enter through the middle 80 m of the side x = 0, and the level is held over the middle 80 m of x = 600.
constexpr double reach_length = 600, reach_width = 120, inlet_half_width = 40, discharge = 200;

bool on_inlet_width(double y) { return std::abs(y - reach_width / 2) <= inlet_half_width + 1e-9; }

FlowCase reach(BoundaryCodes walls = wall_codes) {
  return {
      triangulate({.nx = 60, .ny = 24, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return 4e-4 * (reach_length - x); },
      [=](double x, double y) {
        if (!on_inlet_width(y) || (x > 0 && x < reach_length)) return walls;
        return x == 0 ? discharge_codes : level_codes;
      }};
}

/// m³/s: what the last written fields carry across the line x = `section`, exactly for the fields as the mesh
/// interpolates them.
double discharge_across(const Results& results, const Triangulation& mesh, double section) {
  const std::vector<double>&depth = results.last("WATER DEPTH"), &u = results.last("VELOCITY U");
  double carried = 0;
  for (const auto& triangle : mesh.triangles) {
    std::vector<std::array<double, 3>> cut;  // y, depth, u where the line crosses a side
    for (int side = 0; side < 3; ++side) {
      const int a = triangle[side], b = triangle[(side + 1) % 3];
      const double from = results.x[a] - section, to = results.x[b] - section;
      if ((from < 0) == (to < 0)) continue;
      const double f = from / (from - to);
      cut.push_back({results.y[a] + f * (results.y[b] - results.y[a]), depth[a] + f * (depth[b] - depth[a]),
                     u[a] + f * (u[b] - u[a])});
    }
    if (cut.size() != 2) continue;
    const auto& [y0, h0, u0] = cut[0];
    const auto& [y1, h1, u1] = cut[1];
    carried += std::abs(y1 - y0) * (2 * h0 * u0 + h0 * u1 + h1 * u0 + 2 * h1 * u1) / 6;
  }
  return carried;
}

class InletEnds : public testing::TestWithParam<int> {};

// The velocity of an inlet's end points across the wall segment beside it, and the water it carries there is the
// inlet's: the balances of water and of a dye close and the inlet passes its discharge. Uncounted, that water set off a
// checkerboard of the free surface along the inlet, 0.15 m from point to point with the wave equation and 0.08 m with
// the coupled system; counted, 1.7 and 1.3 cm are left. That remainder is the checkerboard that any inflow varying
// along an inlet sets off and that nothing in the scheme damps (docs/validation.md); it is held here below 3 cm, short
// of 1 mm.
TEST_P(InletEnds, PassTheWaterThatTheirVelocityCarriesAcrossTheWallBeside) {
  const FlowCase channel = reach();
  const Outcome outcome = channel.run(compose(
      "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\nSOLVER ACCURACY = 1.E-10\nTIME STEP = 3.\nDURATION = 1200.\n"
      "GRAPHIC PERIOD = 100\nLISTING PERIOD = 400\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
      "INITIAL ELEVATION = 2.4\nPRESCRIBED ELEVATIONS = 2.4 ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F6.1}\n"
      "VELOCITY PROFILES = 1 ; 4\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 0.1\n"
      "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 0. ; 1.\n"
      "DIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1 ; 5 ; 14 ; 1\nGRAPHIC VARIABLES = 'U,V,H,S,T1'\n",
      GetParam(), GetParam() == 1 ? 7 : 1, discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    2:"), discharge, 1e-3 * discharge);
  EXPECT_LT(std::abs(outcome.value_after("TOTAL VOLUME LOST             :")), 1e-6);
  // The dye that enters with that water, across a wall point, is the inlet's too.
  const double dye_entered = outcome.value_after("QUANTITY ENTERED THROUGH LIQ. BND.:");
  EXPECT_GT(dye_entered, 0.5 * discharge * 1200);
  EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST               :")), 1e-9 * dye_entered);
  // The water that crosses the wall beside an end is the inlet's, and brings the inlet's dye, not the wall's.
  const double water_in = outcome.value_after("FLUX BOUNDARY    2:");
  EXPECT_NEAR(outcome.value_after("BOUNDARY   2 FLUX:"), 1.0 * water_in, 1e-6 * water_in);

  const Results results = read_results();
  std::vector<int> inlet;
  for (const int point : points_at_x(results, 0.0))
    if (on_inlet_width(results.y[point])) inlet.push_back(point);
  ASSERT_EQ(inlet.size(), 17U);
  for (const auto& step : results.steps)
    for (const double dye : step.at("DYE")) ASSERT_TRUE(dye >= 0 && dye <= 1 + 1e-9) << dye;
  EXPECT_LT(gap_along(results, inlet, "FREE SURFACE").first, 0.03);
}

// With walls of no slip, the wall segment before the inlet's first end is a wall for the velocity, while the one after
// its last end is not: the first must carry the water that the end's velocity takes across it as well. Uncounted, the
// reach 50 m down carried 195.5 m³/s of the 200 that the inlet claimed, and the free surface alternated by 0.30 m
// along the inlet; counted, 199.8 m³/s pass and 6.4 cm remain.
TEST(InletEndsBesideWallsOfNoSlip, PassTheWaterThatTheirVelocityCarriesAcrossTheWallBeside) {
  const FlowCase channel = reach({2, 0, 0, 2});
  const Outcome outcome = channel.run(
      compose("SOLVER ACCURACY = 1.E-10\nTIME STEP = 3.\nDURATION = 1200.\nGRAPHIC PERIOD = 100\nLISTING PERIOD = 400\n"
              "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.4\nPRESCRIBED ELEVATIONS = 2.4 ; 0.\n"
              "PRESCRIBED FLOWRATES = 0. ; {F6.1}\nVELOCITY PROFILES = 1 ; 4\nLAW OF BOTTOM FRICTION = 3\n"
              "FRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 0.1\n",
              discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    2:"), discharge, 1e-3 * discharge);
  EXPECT_LT(std::abs(outcome.value_after("TOTAL VOLUME LOST             :")), 1e-6);
  const Results results = read_results();
  EXPECT_NEAR(discharge_across(results, channel.triangulation(), 50), discharge, 5e-3 * discharge);
  std::vector<int> inlet;
  for (const int point : points_at_x(results, 0.0))
    if (on_inlet_width(results.y[point])) inlet.push_back(point);
  EXPECT_LT(gap_along(results, inlet, "FREE SURFACE").first, 0.1);
}

INSTANTIATE_TEST_SUITE_P(LinearSystem, InletEnds, testing::Values(1, 2), [](const auto& row) {
  return row.param == 1 ? std::string("Coupled") : std::string("WaveEquation");
});

}  // namespace
}  // namespace quirval::test
