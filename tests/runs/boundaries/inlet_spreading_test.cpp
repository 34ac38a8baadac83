// A discharge inlet across a bed that is not flat spreads its water along the boundary without a wiggle and without
// a speed far above the river's, passes all of it, and takes it onto a dry bed, with the default keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A reach 400 m by 40 m of 10 m by 5 m cells, jittered, cut at random and shuffled, Strickler 40: 20 m³/s enter at
/// x = 0 against water at rest, and the level of 1 m is held at x = 400.
constexpr double reach_length = 400, reach_width = 40, discharge = 20, outlet_level = 1.0;

struct Spreading {
  const char* name;
  Field bed;            ///< m
  int profile;          ///< of the velocity along the inlet
  int treatment;        ///< of the linear system
  double largest_jump;  ///< m, of the free surface between two neighbours along the inlet where both are wet
  const char* steering = "";
  bool random_diagonals = true;  ///< otherwise every cell is cut from south-west to north-east
  double deepest = 1e9;          ///< m, the most water at a point of the inlet at any step
  double depth_range = 1e9;      ///< m, between the deepest and the shallowest point of the inlet at the end
  double standing = 1e9;  ///< m, between the highest and the lowest surface of the inlet where wet, after ten minutes
  double on_the_bank = 1e9;  ///< m, the most water at a point of the inlet whose bed stands above the river, after ten
                             ///< minutes
};

/// m/s: five times the speed at which the discharge enters 1 m of water, one and a half times that of the critical
/// flow. Spreading the discharge by the depth under the inlet's mean level drove the speed to 9.3 m/s where the bed
/// rises across the inlet and to 23 m/s on the thalweg with the coupled system.
constexpr double largest_speed = 2.5;

/// The lowest free surface over the points of the inlet that are wet.
double lowest_level(const std::vector<double>& surface, const std::vector<double>& depth,
                    const std::vector<int>& inlet) {
  double level = 1e99;
  for (const int point : inlet)
    if (depth[point] > 0.02) level = std::min(level, surface[point]);
  return level;
}

/// The reach on `bed`, its cells cut at random or every one from south-west to north-east.
FlowCase reach_over(const Field& bed, bool random_diagonals) {
  return {
      triangulate(
          {.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = random_diagonals}),
      bed, [](double x, double) { return x == 0              ? discharge_codes
                                         : x == reach_length ? level_codes
                                                             : wall_codes; }};
}

class InletSpreading : public testing::TestWithParam<Spreading> {};

// The run writes every step of 20 minutes. Where the bed rises towards a bank, the water that stands on it above the
// river's surface is left out of the jump: it is the bank's, not the inlet's.
TEST_P(InletSpreading, SpreadsTheDischargeAlongTheInlet) {
  const Spreading& row = GetParam();
  const FlowCase reach = reach_over(row.bed, row.random_diagonals);
  const Outcome outcome = reach.run(compose(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {F4.1}\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
      "TIME STEP = 2.\nDURATION = 1200.\nGRAPHIC PERIOD = 1\nLISTING PERIOD = 100000\nMASS BALANCE = YES\n"
      "PRESCRIBED ELEVATIONS = {F4.1} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F5.1}\nVELOCITY PROFILES = 1 ; {}\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n{}",
      outlet_level, row.treatment, outlet_level, discharge, row.profile, row.steering));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 1200, 1e-6);
  const std::vector<int> inlet = points_at_x(results, 0);
  double jump = 0, speed = 0, deepest = 0, standing = 0, on_the_bank = 0;
  for (std::size_t s = 0; s < results.steps.size(); ++s) {
    const auto& step = results.steps[s];
    const std::vector<double>&depth = step.at("WATER DEPTH"), &surface = step.at("FREE SURFACE"),
          &bed = step.at("BOTTOM"), &u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    const double river = lowest_level(surface, depth, inlet);
    const auto wet = [&](int point) { return depth[point] > 0.02 && bed[point] < river; };
    for (std::size_t k = 0; k < inlet.size(); ++k) {
      speed = std::max(speed, std::hypot(u[inlet[k]], v[inlet[k]]));
      deepest = std::max(deepest, depth[inlet[k]]);
      if (k > 0 && wet(inlet[k]) && wet(inlet[k - 1]))
        jump = std::max(jump, std::abs(surface[inlet[k]] - surface[inlet[k - 1]]));
      if (results.times[s] < 600) continue;
      if (depth[inlet[k]] > 0.02) standing = std::max(standing, surface[inlet[k]] - river);
      if (bed[inlet[k]] > river) on_the_bank = std::max(on_the_bank, depth[inlet[k]]);
    }
  }
  const auto [shallowest, deepest_at_end] =
      std::ranges::minmax_element(inlet, {}, [&](int point) { return results.last("WATER DEPTH")[point]; });
  EXPECT_LT(jump, row.largest_jump);
  EXPECT_LT(speed, largest_speed);
  EXPECT_LT(deepest, row.deepest);
  EXPECT_LT(results.last("WATER DEPTH")[*deepest_at_end] - results.last("WATER DEPTH")[*shallowest], row.depth_range);
  EXPECT_LT(standing, row.standing);
  EXPECT_LT(on_the_bank, row.on_the_bank);
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    2:"), discharge, 0.005 * discharge);
}

/// A thalweg 2 m below its banks, which stand dry above the level of 1 m.
double thalweg(double, double y) { return 2.0 * std::pow((y - 0.5 * reach_width) / (0.5 * reach_width), 2); }
/// The bed rises across the inlet by 1 m, to the level of the water at rest.
double slope_across(double, double y) { return y / reach_width; }
/// The bed falls along the reach from 0.1 m above the level at rest, which stands 67 m from the inlet.
double dry_inlet(double x, double) { return 1.1 - 0.6 * x / reach_length; }
/// The bed falls by 1 % from 0.5 m above the level at rest: the discharge runs down a dry bed at about its critical
/// depth of 0.29 m.
double steep_dry_bed(double x, double) { return 1.5 - 0.01 * x; }
/// The bed rises by 1.5 m across the inlet, so that its northern end stands dry above the level at rest.
double dry_at_one_end(double, double y) { return 1.5 * y / reach_width; }
/// A river 1.5 m deep on a bed 5 m wide, between banks that rise by 0.4 m a metre: of the inlet's points only the two
/// on its bed are wet at the start, the next ones stand 0.5 m above the water.
double steep_banks(double, double y) { return std::max(-0.5, 0.4 * (std::abs(y - 22.5) - 2.5) - 0.5); }

// Where the whole inlet is wet, the largest jumps are those of the bore that the discharge raises in the first seconds,
// higher where the water is deeper: 6 to 8 cm where the bed rises across the inlet. Beside a dry bank the point at the
// water's edge stood up to 0.28 m above the river; a point that stands above its neighbours now takes the square of
// its share (0.14 m on the thalweg). The bound keeps it below what the spreading by each point's own depth (0.76 to
// 0.84 m) and by the inlet's mean level (0.45 to 0.52 m on the thalweg) left. The run whose inlet is dry at the start
// used to stop at once; its bore is higher (0.114 m against 0.068 m, within its first 10 s) since a point that has
// just wet passes its water on at its own depth and no longer at the critical depth. With two sub-iterations that
// inlet took nothing in, and the thalweg 19.63 m³/s: the second pass renewed the depth at which the water enters.
// Where every cell is cut the same way, the inlet's dry corner lies in one triangle whose other corners are the
// inlet's next point and the dry wall beside it: the water that its velocity let in stayed on it, 18.7 m deep at the
// end; while the bank fills its edge stands up to 0.17 m above its neighbour (0.37 m before). On the
// steep dry bed the points shallower than the critical depth drained at that depth and dried out, while the others
// took their discharge: 0.60 and 0.79 m apart at the end, at 2.8 and 3.4 m/s.
//
// The standing water is what the bank beside the inlet holds above the river once the flow has settled, the water on
// the bank counted this time. The points on the bank lent each other their levels, so that each took its share as if
// the river stood as high as the bank's water: after ten minutes the bank stood 0.27 m above the river, 1.02 m where
// every cell is cut the same way and 1.87 m so with steps of 1 s; with the coupled system 0.33 m. A neighbour whose
// bed stands above the inlet's wet surface now lends the river's surface there: 0.15 m, and 0.20 m coupled. Lending
// no level, it left a point with the bank on both sides to take its share by its own depth, however high it stood
// (0.16 to 0.18 m, 0.25 m coupled): between steep banks whose river holds two of the inlet's points, the coupled
// system left the bank 4.2 m above the river, and 0.12 m now. That hold of the surface takes the jumps while the bank
// fills from 0.21 to 0.09 m where the bank rises gently.
//
// On the bank, under the wave equation, no water stays. A point there, held at no velocity, took a share of its wet
// neighbour's inflow through the segment between them: 5 to 13 mm stood on a bed up to 2 m above the river. Such a
// point's share now enters where the water is. The coupled system's hold of the surface beside an inflow still acts
// on every element, the water's edge crossing it or not, and its implicit share draws water up onto the dry corners;
// left out of those elements, a flood that wets the top of a steep bank leaves it unheld and the surface ends 1.1 m
// apart across the inlet, and keeping only its explicit share there ran away. So coupled, a thinner film stays, and
// each row bounds it below what it held before, after ten minutes (before → now): on the bed rising to a dry end
// 5.1 → 1.3 mm; between the steep banks 11.7 → 1.7 mm, at 10 s steps 20.8 → 16.2 mm with the bank's surface 1.95 →
// 0.04 m above the river, on cells cut the same way 16.6 → 1.6 mm, at 4 s steps 32.7 → 8.4 mm with the bank 1.85 →
// 0.023 m above the river, with profile 4 3.6 → 0.14 mm; on the thalweg 46 → 26 mm, a film on corners 0.75 → 0.73 m
// above the river that the standing bound leaves in. The jump between the steep banks coupled is 0.31 → 0.24 m; at
// 10 s steps it grows, 0.074 → 0.38 m, which its bound only keeps from growing further. At 10 s steps on cells cut the
// same way a film of 70 mm still stands 2.0 m above the river (93 mm and 2.03 m before), and no row holds it.
INSTANTIATE_TEST_SUITE_P(
    Rows, InletSpreading,
    testing::Values(
        Spreading{"Flat", [](double, double) { return 0.0; }, 1, 2, 0.01},
        Spreading{"SlopeAcross", slope_across, 1, 2, 0.1}, Spreading{"SlopeAcrossProfile4", slope_across, 4, 2, 0.1},
        Spreading{"SlopeAcrossCoupled", slope_across, 1, 1, 0.1}, Spreading{"DryAtStart", dry_inlet, 1, 2, 0.15},
        Spreading{"DryAtOneEnd", dry_at_one_end, 1, 2, 0.3, "", true, 1e9, 1e9, 0.25},
        Spreading{"DryAtOneEndCoupled", dry_at_one_end, 1, 1, 0.3, "", true, 1e9, 1e9, 0.3, 0.003},
        Spreading{"DryAtOneEndCornerInOneTriangle", dry_at_one_end, 1, 2, 0.6, "", false, 2.0, 1e9, 0.16},
        Spreading{"DryAtOneEndCornerInOneTriangleShortSteps", dry_at_one_end, 1, 2, 0.6, "TIME STEP = 1.\n", false, 2.0,
                  1e9, 0.18},
        Spreading{"SteepBanksCoupled", steep_banks, 1, 1, 0.28, "", true, 1e9, 1e9, 0.2, 0.005},
        Spreading{"SteepBanksCoupledLongSteps", steep_banks, 1, 1, 0.45, "TIME STEP = 10.\n", true, 1e9, 1e9, 0.2,
                  0.025},
        Spreading{"SteepBanksCoupledCornerInOneTriangle", steep_banks, 1, 1, 0.3, "", false, 1e9, 1e9, 0.2, 0.005},
        Spreading{"SteepBanksCoupledCornerInOneTriangleLongSteps", steep_banks, 1, 1, 0.3, "TIME STEP = 4.\n", false,
                  1e9, 1e9, 0.2, 0.015},
        Spreading{"SteepBanksCoupledCornerInOneTriangleProfile4", steep_banks, 4, 1, 0.3, "", false, 1e9, 1e9, 0.2,
                  0.001},
        Spreading{"SteepBanksCornerInOneTriangle", steep_banks, 1, 2, 0.3, "", false, 1e9, 1e9, 0.2, 0.001},
        Spreading{"SteepBanksCornerInOneTriangleLongSteps", steep_banks, 1, 2, 0.3, "TIME STEP = 4.\n", false, 1e9, 1e9,
                  0.2, 0.001},
        Spreading{"SteepDryBed", steep_dry_bed, 1, 2, 0.3, "", true, 1e9, 0.4},
        Spreading{"SteepDryBedCornerInOneTriangle", steep_dry_bed, 1, 2, 0.3, "", false, 1e9, 0.4},
        Spreading{"Thalweg", thalweg, 1, 2, 0.3}, Spreading{"ThalwegProfile4", thalweg, 4, 2, 0.3},
        Spreading{"ThalwegProfile5", thalweg, 5, 2, 0.3},
        Spreading{"ThalwegCoupled", thalweg, 1, 1, 0.3, "", true, 1e9, 1e9, 0.8, 0.035},
        Spreading{"ThalwegTwoSubIterations", thalweg, 1, 2, 0.3, "NUMBER OF SUB-ITERATIONS = 2\n"},
        Spreading{"DryAtStartTwoSubIterations", dry_inlet, 1, 2, 0.15, "NUMBER OF SUB-ITERATIONS = 2\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// An inlet that bulges 15 m upstream across the thalweg, its points moving less and less over the first 100 m: from
// ten minutes on, no point of the inlet whose bed stands above the river's surface holds water. The end point on the
// bank beside its dry neighbour, lent no level, took its share by its own depth and held up to 1.5 m; it now takes
// nothing and keeps a film of 8 cm.
TEST(CurvedInletAcrossAThalweg, LeavesItsBanksDry) {
  constexpr double bulge = 15;
  const auto along = [](double y) { return bulge * std::sin(std::numbers::pi * y / reach_width); };
  Triangulation mesh =
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true});
  for (std::size_t point = 0; point < mesh.x.size(); ++point)
    mesh.x[point] -= std::max(0.0, 1 - mesh.x[point] / 100) * along(mesh.y[point]);
  const FlowCase reach(std::move(mesh), thalweg, [=](double x, double y) {
    return std::abs(x + along(y)) < 1e-9 ? discharge_codes : x == reach_length ? level_codes : wall_codes;
  });
  // Each boundary takes the value of its own kind, whichever number it has.
  const Outcome outcome = reach.run(compose(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {F4.1}\nTIME STEP = 2.\nDURATION = 1200.\n"
      "GRAPHIC PERIOD = 50\nLISTING PERIOD = 100000\nPRESCRIBED ELEVATIONS = {F4.1} ; {F4.1}\n"
      "PRESCRIBED FLOWRATES = {F5.1} ; {F5.1}\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
      outlet_level, outlet_level, outlet_level, discharge, discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 1200, 1e-6);
  std::vector<int> inlet;
  for (int point = 0; point < std::ssize(results.x); ++point)
    if (std::abs(results.x[point] + along(results.y[point])) < 1e-4) inlet.push_back(point);
  ASSERT_EQ(inlet.size(), 9);
  double on_the_banks = 0;
  for (std::size_t s = 0; s < results.steps.size(); ++s) {
    if (results.times[s] < 600) continue;
    const auto& step = results.steps[s];
    const std::vector<double>&depth = step.at("WATER DEPTH"), &surface = step.at("FREE SURFACE"),
          &bed = step.at("BOTTOM");
    const double river = lowest_level(surface, depth, inlet);
    for (const int point : inlet)
      if (bed[point] > river) on_the_banks = std::max(on_the_banks, depth[point]);
  }
  EXPECT_LT(on_the_banks, 0.15);
  EXPECT_NEAR(std::max(outcome.value_after("FLUX BOUNDARY    1:"), outcome.value_after("FLUX BOUNDARY    2:")),
              discharge, 0.005 * discharge);
}

// A flood rises between the steep banks: 20 to 300 m³/s over 20 minutes, then held for 20 more, until the river
// stands just under the bed of the inlet's second points from either end. The banks fill as the river rises, and at
// the end the surface lies level across the inlet, within 3 to 8 cm. While a bank fills, its edge stands up to 0.28 m
// above its neighbour under the wave equation, 0.17 m with the coupled system. Where the coupled system held the
// surface only on the elements that lie wholly under water, a point at the top of the bank that the flood had wetted
// stood above its neighbours' surface, so that none of its elements held it: on random diagonals it rose 0.9 m above
// its neighbour and stood there to the end, the surface rising by 1.1 m across the inlet.
struct Flood {
  const char* name;
  int treatment;
  bool random_diagonals;
};

class FloodingBanks : public testing::TestWithParam<Flood> {};

TEST_P(FloodingBanks, FillTheBanksAndEndLevel) {
  const Flood& row = GetParam();
  const FlowCase reach = reach_over(steep_banks, row.random_diagonals);
  constexpr double flood = 300;
  write_file("Q2DIMP", compose("T Q(2) SL(1)\ns m3/s m\n0 {} {}\n1200 {} {}\n2400 {} {}\n", discharge, outlet_level,
                               flood, outlet_level, flood, outlet_level));
  const Outcome outcome = reach.run(compose(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {F4.1}\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
      "TIME STEP = 2.\nDURATION = 2400.\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 100000\nMASS BALANCE = YES\n"
      "LIQUID BOUNDARIES FILE = 'Q2DIMP'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
      outlet_level, row.treatment));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 2400, 1e-6);
  const std::vector<int> inlet = points_at_x(results, 0);
  double jump = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>&depth = step.at("WATER DEPTH"), &surface = step.at("FREE SURFACE"),
          &bed = step.at("BOTTOM");
    const double river = lowest_level(surface, depth, inlet);
    const auto wet = [&](int point) { return depth[point] > 0.02 && bed[point] < river; };
    for (std::size_t k = 1; k < inlet.size(); ++k)
      if (wet(inlet[k]) && wet(inlet[k - 1]))
        jump = std::max(jump, std::abs(surface[inlet[k]] - surface[inlet[k - 1]]));
  }
  const std::vector<double>&depth = results.last("WATER DEPTH"), &surface = results.last("FREE SURFACE");
  double highest = -1e99;
  for (const int point : inlet)
    if (depth[point] > 0.02) highest = std::max(highest, surface[point]);
  EXPECT_LT(jump, 0.35);
  EXPECT_LT(highest - lowest_level(surface, depth, inlet), 0.15);
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    2:"), flood, 0.005 * flood);
}

INSTANTIATE_TEST_SUITE_P(Rows, FloodingBanks,
                         testing::Values(Flood{"Coupled", 1, true}, Flood{"CoupledCornerInOneTriangle", 1, false},
                                         Flood{"WaveEquation", 2, true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
