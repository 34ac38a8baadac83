// A river that starts dry and fills from its discharge inlet, by every finite-volume scheme: the inlet lets the
// prescribed discharge in from the first step, the water that the fields hold is the water that the balance counts,
// depths and speeds stay those of the inflow, and a bank that the first inflow wetted dries again once the river runs
// below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A reach 400 m by 40 m of 10 m by 5 m cells, jittered, cut at random and shuffled: 20 m³/s enter at x = 0.
constexpr double reach_length = 400, reach_width = 40, discharge = 20, gravity = 9.81;

/// m: the critical depth of the discharge spread over the inlet, at which it enters a dry bed.
const double critical_depth = std::cbrt(std::pow(discharge / reach_width, 2) / gravity);
/// m/s: the front of water released onto a dry bed at the critical depth and speed runs at u + 2√(g h) = 3√(g h).
const double front_speed = 3 * std::sqrt(gravity * critical_depth);

struct DryReach {
  const char* name;
  Field bed;                  ///< m
  double level;               ///< m: of the water at rest at the start, and at the outlet if there is one
  bool outlet;                ///< a level outlet at x = 400, else a wall
  const char* friction;       ///< keywords
  bool banks_dry_at_the_end;  ///< the bed at the ends of the inlet stands above the river
  double deepest_inlet;       ///< m, at a point of the inlet at any written step
  double dx = 10, dy = 5;     ///< m, the cells
  bool subcritical = false;   ///< the river settles at the inlet deeper than the critical flow across it
};

/// The bed falls by 1 % from 0.5 m above the level at rest, which stands 50 m from the inlet: the water runs down at
/// about its critical depth, and no deeper at the inlet than twice that.
const DryReach falling_bed{"FallingBed",
                           [](double x, double) { return 1.5 - 0.01 * x; },
                           1.0,
                           true,
                           "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
                           false,
                           2.0 * critical_depth};
/// A thalweg 2 m below its banks, 0.7 m above the level at rest at the inlet, falling by 0.25 %: the first inflow
/// spreads over the whole inlet, banks included, and the river then runs 1.1 m below them, in the thalweg no deeper
/// than the banks stand above it.
const DryReach thalweg_between_banks{"ThalwegBetweenBanks",
                                     [](double x, double y) {
                                       return 2.0 * std::pow((y - 0.5 * reach_width) / (0.5 * reach_width), 2) + 1.0 -
                                              0.0025 * x;
                                     },
                                     0.3,
                                     true,
                                     "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
                                     true,
                                     2.0,
                                     10,
                                     5,
                                     true};

/// A flat bed 10 m wide between straight banks that rise by 20 % to 3 m above it at the walls, 0.7 m above the level
/// at rest at the inlet and falling by 0.25 %: the river runs some 0.7 m deep, and the three points at each end of the
/// inlet stand above it.
const DryReach flat_bed_between_banks{
    "FlatBedBetweenBanks",
    [](double x, double y) { return std::max(0.2 * (std::abs(y - 0.5 * reach_width) - 5.0), 0.0) + 1.0 - 0.0025 * x; },
    0.3,
    true,
    "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
    true,
    2.0,
    10,
    5,
    true};

/// A reach in cells of 5 m by 2.5 m.
DryReach in_small_cells(DryReach reach, const char* name) {
  reach.name = name;
  reach.dx = 5;
  reach.dy = 2.5;
  return reach;
}

/// Without friction the discharge runs up a dry bed that rises by 0.3 % to a wall, and fills the reach from its far
/// end: thin fronts run up and down the slope and part from each other. Zokagoa's scheme stopped on a time step of
/// 5e-10 s, and its fronts and Tchamen's ran up at 14 and 103 m/s under 1 cm of water.
const DryReach rising_bed{
    "RisingBed", [](double x, double) { return 0.2 + 0.003 * x; }, 0.0, false, "LAW OF BOTTOM FRICTION = 0\n", false,
    1e9};
/// m: the depth at the lowest point of the inlet x = 0 of the critical flow of the discharge `flow`, m³/s, across the
/// reach's bed, at which Q² T = g A³ over the section of area A and surface width T.
double critical_flow_depth(const Field& bed, double flow = discharge) {
  constexpr int samples = 4000;
  double lowest = std::numeric_limits<double>::infinity();
  for (int j = 0; j <= samples; ++j) lowest = std::min(lowest, bed(0, reach_width * j / samples));
  const auto excess = [&](double level) {
    double area = 0, width = 0;
    for (int j = 0; j < samples; ++j) {
      const double depth = level - bed(0, reach_width * (j + 0.5) / samples);
      if (depth > 0) area += depth * reach_width / samples, width += reach_width / samples;
    }
    return gravity * std::pow(area, 3) - flow * flow * width;
  };
  double low = lowest, high = lowest + 10;
  for (int step = 0; step < 60; ++step) (excess(0.5 * (low + high)) < 0 ? low : high) = 0.5 * (low + high);
  return high - lowest;
}

struct Row {
  int scheme;
  DryReach reach;
};

/// The reach on its jittered mesh, cut at random and shuffled: the inlet at x = 0, the outlet at x = 400 if it has one.
FlowCase dry_reach(const DryReach& dry) {
  return {triangulate({.nx = static_cast<int>(std::lround(reach_length / dry.dx)),
                       .ny = static_cast<int>(std::lround(reach_width / dry.dy)),
                       .dx = dry.dx,
                       .dy = dry.dy,
                       .jitter = 0.2,
                       .shuffle = true,
                       .random_diagonals = true}),
          dry.bed, [outlet = dry.outlet](double x, double) {
            return x == 0 ? discharge_codes : x == reach_length && outlet ? level_codes : wall_codes;
          }};
}

class FiniteVolumeDryInlet : public testing::TestWithParam<Row> {};

TEST_P(FiniteVolumeDryInlet, FillsTheReachFromTheFirstStep) {
  const auto& [scheme, dry] = GetParam();
  const FlowCase reach = dry_reach(dry);
  const Outcome outcome = reach.run(compose(
      "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
      "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 1200.\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 10\n"
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\n{}{}",
      scheme, dry.level,
      dry.outlet ? compose("PRESCRIBED ELEVATIONS = {} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {}\n", dry.level, discharge)
                 : compose("PRESCRIBED FLOWRATES = {}\n", discharge),
      dry.friction));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 1200, 1e-6);
  const std::vector<int> inlet = points_at_x(results, 0);
  for (const int point : inlet) ASSERT_EQ(results.steps.front().at("WATER DEPTH")[point], 0.0) << "a dry inlet";

  // The inlet passes the discharge at every listed step, from the first on.
  const std::string inlet_line = dry.outlet ? "FLUX BOUNDARY    2:" : "FLUX BOUNDARY    1:";
  int listed = 0;
  for (std::size_t place = outcome.listing.find(inlet_line); place != std::string::npos;
       place = outcome.listing.find(inlet_line, place + 1), ++listed)
    EXPECT_NEAR(std::stod(outcome.listing.substr(place + inlet_line.size(), 40)), discharge, 0.005 * discharge)
        << "at listed step " << listed;
  EXPECT_GT(listed, 20);
  // The time step stays that of the waves: a film on a dry rising bed drove Zokagoa's down to 5e-10 s. The last step
  // is what remains to the end of the run.
  std::vector<double> steps;
  for (std::size_t place = outcome.listing.find("TIME-STEP: "); place != std::string::npos;
       place = outcome.listing.find("TIME-STEP: ", place + 1))
    steps.push_back(std::stod(outcome.listing.substr(place + 11, 40)));
  ASSERT_GT(steps.size(), 2U);
  const double least_step = *std::min_element(steps.begin(), steps.end() - 1);
  EXPECT_GT(least_step, 0.01);
  EXPECT_LT(least_step, 10.0) << "the listing gives the time steps";
  // The water that the fields hold is the water that entered.
  const double gained = reach.integral(results.last("WATER DEPTH")) -
                        reach.integral(results.steps.front().at("WATER DEPTH")),
               entered = outcome.value_after("VOLUME THAT ENTERED THE DOMAIN:");
  EXPECT_NEAR(gained, entered, 1e-6 * discharge * 1200);
  // Zokagoa's scheme does not keep the depths of a moving shore positive, and the clipping of them makes 2e-3 m³ on
  // the rising bed, a tenth of a millionth of what entered.
  EXPECT_NEAR(outcome.value_after("TOTAL VOLUME LOST             :"), 0.0, 1e-7 * discharge * 1200);

  // The water enters at about its critical depth, and nothing anywhere runs faster than the front of such water on a
  // dry bed. The inlet's velocity, taken over the depth of cells that the first inflow had barely wetted, drove up to
  // 8.9 m/s through 6 cm of water, and Tchamen's scheme to 440,000 m/s.
  double deepest_inlet = 0, fastest = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>&depth = step.at("WATER DEPTH"), &u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    for (std::size_t point = 0; point < depth.size(); ++point) {
      EXPECT_GE(depth[point], 0.0);
      fastest = std::max(fastest, std::hypot(u[point], v[point]));
    }
    for (const int point : inlet) deepest_inlet = std::max(deepest_inlet, depth[point]);
  }
  EXPECT_LT(fastest, front_speed);
  EXPECT_GT(deepest_inlet, 0.5 * critical_depth);
  EXPECT_LT(deepest_inlet, dry.deepest_inlet);

  // A point of the inlet whose bed stands above the river's surface beside it drains to a film at rest once the
  // river runs below it: wetted by the first inflow, the banks of the thalweg kept taking water at the river's speed,
  // and stood under 0.28 m of water 0.5 m above the river; the corner above a bank that had dried to a millimetre took
  // the inlet's speed whenever that bank dipped below it, and held 2–4 mm of its own inflow at 0.01–0.09 m/s.
  const std::vector<double>& bed = results.last("BOTTOM");
  int above = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    if (results.times[step] < 600) continue;
    const std::vector<double>&depth = results.steps[step].at("WATER DEPTH"),
          &surface = results.steps[step].at("FREE SURFACE"), &u = results.steps[step].at("VELOCITY U"),
          &v = results.steps[step].at("VELOCITY V");
    double river = std::numeric_limits<double>::infinity();
    for (const int point : inlet)
      if (depth[point] > 0.05) river = std::min(river, surface[point]);
    for (const int point : inlet) {
      if (bed[point] <= river) continue;
      ++above;
      // Zokagoa's fluxes hold at rest a film below their 1 mm threshold: 0.9996 mm stays on the flat bed's banks.
      EXPECT_LT(depth[point], 1.5e-3) << "at y = " << results.y[point] << ", " << results.times[step] << " s";
      // A millimetre drains down a bank of 20 % at 0.2 m/s as a sheet under this friction: a quarter of that is rest.
      EXPECT_LT(std::hypot(u[point], v[point]), 0.05)
          << "at y = " << results.y[point] << ", " << results.times[step] << " s, under " << depth[point];
    }
  }
  EXPECT_EQ(above > 0, dry.banks_dry_at_the_end);
  // Where the river below runs slower than critical, its bore drowns the inflow that entered faster: shared as the
  // critical flow carries it, Zokagoa's inflow held a thalweg's inlet at 0.53 m and 2.9 m/s for good, 0.64 m being
  // critical, where the other schemes settle at 0.83 to 0.85 m.
  if (dry.subcritical) {
    double deepest = 0;
    for (const int point : inlet) deepest = std::max(deepest, results.last("WATER DEPTH")[point]);
    EXPECT_GT(deepest, critical_flow_depth(dry.bed)) << "the inlet's deepest point at the end";
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, FiniteVolumeDryInlet, testing::ValuesIn([] {
                           std::vector<Row> rows;
                           for (const DryReach& reach :
                                {falling_bed, thalweg_between_banks, flat_bed_between_banks,
                                 // In small cells every scheme, HLLC too, kept 4 to 7 mm on a bank of the flat bed
                                 // beside one dried to a millimetre; Roe's showed 16 m/s on the rising bed in a film
                                 // that had just passed 1e-6 m, with the momentum that its faces had brought while it
                                 // stood below that, and Tchamen's fronts ran up at 460 m/s.
                                 in_small_cells(flat_bed_between_banks, "FlatBedBetweenBanksSmallCells"),
                                 in_small_cells(thalweg_between_banks, "ThalwegBetweenBanksSmallCells"), rising_bed,
                                 in_small_cells(rising_bed, "RisingBedSmallCells")})
                             for (int scheme = 0; scheme <= 6; ++scheme) rows.push_back({scheme, reach});
                           return rows;
                         }()),
                         [](const testing::TestParamInfo<Row>& row) {
                           return compose("{}Scheme{}", row.param.reach.name, row.param.scheme);
                         });

/// The first seconds of a dry inlet: where the first step left one cell of the inlet deeper than the others, that cell
/// drew a share of the discharge by its depth, deepened the faster for it and drew more, until it ran at up to 5.1 m/s
/// with 3.7 m²/s where the critical flow over the flat carries 2; and the first inflow left a thalweg's banks above
/// its lowest point's water, which took the whole discharge alone. Nothing anywhere runs faster than half as fast
/// again as the critical flow of the discharge across the inlet, in its deepest part, while the inlet passes the
/// whole discharge at every step.
class FiniteVolumeFirstInflow : public testing::TestWithParam<Row> {};

/// Runs the first 3 s of the dry reach by `scheme`, `flow` m³/s entering, every step written and listed: the inlet is
/// dry at the start and passes the discharge within 0.5 % at every listed step.
void run_first_seconds(const DryReach& dry, int scheme, double flow, Results& results) {
  const FlowCase reach = dry_reach(dry);
  const Outcome outcome = reach.run(
      compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
              "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 3.\nGRAPHIC PERIOD = 1\nLISTING PERIOD = 1\n"
              "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\nPRESCRIBED ELEVATIONS = {} ; 0.\n"
              "PRESCRIBED FLOWRATES = 0. ; {}\n{}",
              scheme, dry.level, dry.level, flow, dry.friction));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  results = read_results();
  for (const int point : points_at_x(results, 0)) ASSERT_EQ(results.steps.front().at("WATER DEPTH")[point], 0.0);

  int listed = 0;
  for (std::size_t place = outcome.listing.find("FLUX BOUNDARY    2:"); place != std::string::npos;
       place = outcome.listing.find("FLUX BOUNDARY    2:", place + 1), ++listed)
    EXPECT_NEAR(std::stod(outcome.listing.substr(place + 19, 40)), flow, 0.005 * flow) << "at listed step " << listed;
  EXPECT_GT(listed, 5);
}

TEST_P(FiniteVolumeFirstInflow, RunsNoFasterThanTheCriticalFlow) {
  const auto& [scheme, dry] = GetParam();
  Results results;
  ASSERT_NO_FATAL_FAILURE(run_first_seconds(dry, scheme, discharge, results));

  const double bound = 1.5 * std::sqrt(gravity * critical_flow_depth(dry.bed));
  double fastest = 0, when = 0, where = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const std::vector<double>&u = results.steps[step].at("VELOCITY U"), &v = results.steps[step].at("VELOCITY V");
    for (std::size_t point = 0; point < u.size(); ++point)
      if (std::hypot(u[point], v[point]) > fastest)
        fastest = std::hypot(u[point], v[point]), when = results.times[step], where = results.y[point];
  }
  EXPECT_LT(fastest, bound) << "at " << when << " s, y = " << where;
}

INSTANTIATE_TEST_SUITE_P(Schemes, FiniteVolumeFirstInflow, testing::ValuesIn([] {
                           std::vector<Row> rows;
                           for (const DryReach& reach :
                                {thalweg_between_banks,
                                 in_small_cells(thalweg_between_banks, "ThalwegBetweenBanksSmallCells"),
                                 flat_bed_between_banks,
                                 in_small_cells(flat_bed_between_banks, "FlatBedBetweenBanksSmallCells")})
                             for (int scheme = 0; scheme <= 6; ++scheme) rows.push_back({scheme, reach});
                           return rows;
                         }()),
                         [](const testing::TestParamInfo<Row>& row) {
                           return compose("{}Scheme{}", row.param.reach.name, row.param.scheme);
                         });

/// The same first seconds at a quarter and at ten times the discharge: no point of the inlet carries more than a
/// quarter above what the critical flow across the inlet can carry at its deepest point, √(g h³), where the cell that
/// the first step left deepest drew 1.3 to 3.2 times that. Downstream of the inlet the water may run faster: at
/// 200 m³/s it speeds up as it spreads onto the dry bed.
struct FlowRow {
  int scheme;
  DryReach reach;
  double flow;  ///< m³/s
};

/// Every scheme at each of the discharges `flows`, m³/s, into the thalweg and the flat bed in small cells.
std::vector<FlowRow> flow_rows(std::initializer_list<double> flows) {
  std::vector<FlowRow> rows;
  for (const double flow : flows)
    for (const DryReach& reach : {in_small_cells(thalweg_between_banks, "ThalwegBetweenBanksSmallCells"),
                                  in_small_cells(flat_bed_between_banks, "FlatBedBetweenBanksSmallCells")})
      for (int scheme = 0; scheme <= 6; ++scheme) rows.push_back({scheme, reach, flow});
  return rows;
}

std::string flow_row_name(const testing::TestParamInfo<FlowRow>& row) {
  return compose("{}{}Scheme{}", row.param.reach.name, std::lround(row.param.flow), row.param.scheme);
}

class FiniteVolumeFirstInflowAtOtherDischarges : public testing::TestWithParam<FlowRow> {};

TEST_P(FiniteVolumeFirstInflowAtOtherDischarges, SharesNoMoreThanTheCriticalFlowCarries) {
  const auto& [scheme, dry, flow] = GetParam();
  Results results;
  ASSERT_NO_FATAL_FAILURE(run_first_seconds(dry, scheme, flow, results));
  const std::vector<int> inlet = points_at_x(results, 0);

  const double bound = 1.25 * std::sqrt(gravity * std::pow(critical_flow_depth(dry.bed, flow), 3));
  double most = 0, when = 0, where = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const auto& fields = results.steps[step];
    for (const int point : inlet) {
      const double carried =
          fields.at("WATER DEPTH")[point] * std::hypot(fields.at("VELOCITY U")[point], fields.at("VELOCITY V")[point]);
      if (carried > most) most = carried, when = results.times[step], where = results.y[point];
    }
  }
  EXPECT_LT(most, bound) << "m²/s, at " << when << " s, y = " << where;
}

INSTANTIATE_TEST_SUITE_P(Schemes, FiniteVolumeFirstInflowAtOtherDischarges, testing::ValuesIn(flow_rows({5.0, 200.0})),
                         flow_row_name);

/// m: the depth at the lowest point of the inlet x = 0 at which the discharge `flow`, m³/s, flows uniformly down the
/// reach's bed, of slope 0.25 %, under Strickler's law with K = 40: Q = K A R^(2/3) √S over the wetted section.
double normal_flow_depth(const Field& bed, double flow) {
  constexpr int samples = 4000;
  constexpr double strickler = 40, slope = 0.0025, width = reach_width / samples;
  double lowest = std::numeric_limits<double>::infinity();
  for (int j = 0; j <= samples; ++j) lowest = std::min(lowest, bed(0, reach_width * j / samples));
  const auto carried = [&](double level) {
    double area = 0, perimeter = 0;
    for (int j = 0; j < samples; ++j) {
      const double depth = level - bed(0, width * (j + 0.5));
      if (depth <= 0) continue;
      area += depth * width;
      perimeter += std::hypot(width, bed(0, width * (j + 1)) - bed(0, width * j));
    }
    return area > 0 ? strickler * area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(slope) : 0.0;
  };
  double low = lowest, high = lowest + 10;
  for (int step = 0; step < 60; ++step) (carried(0.5 * (low + high)) < flow ? low : high) = 0.5 * (low + high);
  return high - lowest;
}

class FiniteVolumeSettledInlet : public testing::TestWithParam<FlowRow> {};

// The reach slower than critical all along, from the inlet to the drawdown before its outlet: 400 m on a slope of
// 0.25 % under Strickler's 40, the inlet settles at about the normal depth of the discharge across its section. The
// centred fluxes of Zokagoa and Tchamen kept the inlet's first cells supercritical for good behind a jump, at 0.76 m
// for 30 m³/s over the flat bed (critical 0.84, normal 1.11) and 1.3 to 1.7 m for 200 m³/s (normal 2.84): the
// inflow's face, entering at its critical depth, pushed its cell by the whole of the cell's pressure as well, which
// those fluxes leave out of every other face.
TEST_P(FiniteVolumeSettledInlet, StandsAtTheNormalDepth) {
  const auto& [scheme, dry, flow] = GetParam();
  const FlowCase reach = dry_reach(dry);
  const Outcome outcome =
      reach.run(compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
                        "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 1200.\nGRAPHIC PERIOD = 100000\n"
                        "LISTING PERIOD = 100000\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\n"
                        "PRESCRIBED ELEVATIONS = {} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {}\n{}",
                        scheme, dry.level, dry.level, flow, dry.friction));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 1200, 1e-6);
  double deepest = 0;
  for (const int point : points_at_x(results, 0)) deepest = std::max(deepest, results.last("WATER DEPTH")[point]);
  const double normal = normal_flow_depth(dry.bed, flow);
  ASSERT_GT(normal, 1.1 * critical_flow_depth(dry.bed, flow)) << "a reach slower than critical";
  EXPECT_NEAR(deepest, normal, 0.08 * normal);
}

INSTANTIATE_TEST_SUITE_P(Schemes, FiniteVolumeSettledInlet, testing::ValuesIn(flow_rows({30.0, 200.0})), flow_row_name);

/// A discharge that rises from nothing, 0 to 20 m³/s in 150 s, into a reach dry everywhere whose bed falls by 1 % to a
/// wall: with no water anywhere the waves allow any step, and the first one, 117 s long, passed over the rise of the
/// series, so that 900 m³ never entered while the balance still closed. The series ends with the run: the last step
/// asked it for the time that the waves would have allowed beyond that end, and the run stopped there.
class FiniteVolumeRisingInflow : public testing::TestWithParam<int> {};

TEST_P(FiniteVolumeRisingInflow, LetsInTheWholeSeries) {
  const int scheme = GetParam();
  constexpr double duration = 300, rise = 150;
  const FlowCase reach(
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return 1.5 - 0.01 * x; },
      [](double x, double) { return x == 0 ? discharge_codes : wall_codes; });
  write_file("Q2DIMP", compose("T Q(1)\ns m3/s\n0 0\n{} {}\n{} {}\n", rise, discharge, duration, discharge));
  const Outcome outcome = reach.run(
      compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
              "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = {}\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 1\n"
              "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = -3.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
              "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
              scheme, duration));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), duration, 1e-6);
  ASSERT_EQ(reach.integral(results.steps.front().at("WATER DEPTH")), 0.0) << "a dry reach";

  const double series_volume = 0.5 * rise * discharge + (duration - rise) * discharge,
               entered = outcome.value_after("VOLUME THAT ENTERED THE DOMAIN:");
  EXPECT_NEAR(entered, series_volume, 0.005 * series_volume);
  EXPECT_NEAR(reach.integral(results.last("WATER DEPTH")), entered, 1e-6 * series_volume);
  // While the discharge rises the steps stay those of the water that enters.
  const std::size_t first = outcome.listing.find("TIME-STEP: ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(std::stod(outcome.listing.substr(first + 11, 40)), 10.0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, FiniteVolumeRisingInflow, testing::Range(0, 7),
                         [](const testing::TestParamInfo<int>& row) { return compose("Scheme{}", row.param); });

}  // namespace
}  // namespace quirval::test
