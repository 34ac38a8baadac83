// A level outlet across the end of a channel, its end points coded as the walls beside it or as the outlet, on
// irregular meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A uniform flow through a discharge inlet at x = 0 and out through a level outlet across x = `length` that holds the
/// normal depth, as a plain level (option 1) or as a Thompson boundary (option 2).
struct Row {
  std::string name;
  int option = 1, treatment = 2;
  double step = 7;                               ///< s
  bool from_rest = false;                        ///< at the normal depth; otherwise from the uniform flow
  double length = 2000, width = 100, cell = 20;  ///< m
  double slope = 1e-3, unit_discharge = 1;       ///< m²/s
  int law = 5;
  double coefficient = 0.04125, normal_depth = 0.8243;  ///< m, for the law and the coefficient
};

/// A sheet 200 m by 10 m of 2 m cells on a slope of 2e-3, Strickler 20.
Row on_sheet(Row row) {
  row.length = 200, row.width = 10, row.cell = 2, row.slope = 2e-3, row.unit_discharge = 0.01;
  row.law = 3, row.coefficient = 20, row.normal_depth = 0.06746;
  return row;
}

/// The row's flow over three hours, with the outlet's end points coded as walls or as the outlet: its records, and the
/// discharge that the last water balance of the listing books through the outlet, m³/s.
struct Flow {
  Results results;
  double outflow = 0;
};

Flow outlet_flow(const Row& row, bool walled_ends) {
  const auto bottom = [row](double x, double) { return row.slope * (row.length - x); };
  const FlowCase reach(irregular_reach(row.length, row.width, row.cell), bottom,
                       [row, walled_ends](double x, double y) {
                         if (x == 0) return discharge_codes;
                         const bool end = y == 0 || y == row.width;
                         return x == row.length && !(walled_ends && end) ? level_codes : wall_codes;
                       });
  const double velocity = row.unit_discharge / row.normal_depth;
  std::string start = compose("INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = {F8.5}\n", row.normal_depth);
  if (!row.from_rest) {
    write_uniform_start(reach, velocity, row.normal_depth, bottom);
    start = "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n";
  }
  constexpr double duration = 10800;
  const int period = std::max(1, static_cast<int>(std::lround(1800 / row.step)));
  const std::string steering = compose(
      "{}TREATMENT OF THE LINEAR SYSTEM = {}\nTIME STEP = {}\nDURATION = {}\nGRAPHIC PERIOD = {}\n"
      "LISTING PERIOD = 100000\nLIQUID BOUNDARY OPTIONS = {} ; 1\nPRESCRIBED ELEVATIONS = {F8.5} ; 0.\n"
      "PRESCRIBED FLOWRATES = 0. ; {F9.4}\nPRESCRIBED VELOCITIES = {F9.5} ; 0.\nLAW OF BOTTOM FRICTION = {}\n"
      "FRICTION COEFFICIENT = {F8.5}\n",
      start, row.treatment, row.step, duration, period, row.option, row.normal_depth, row.unit_discharge * row.width,
      -velocity, row.law, row.coefficient);
  const Outcome outcome = reach.run(steering);
  EXPECT_TRUE(outcome.correct()) << steering << outcome.tail();
  if (!outcome.correct()) return {};
  Results results = read_results();
  EXPECT_GT(results.times.back(), duration - period * row.step) << steering;
  return {std::move(results), last_fluxes(outcome).second};
}

class OutletCorners : public testing::TestWithParam<Row> {};

// Each coding holds the normal depth everywhere within 0.5 %, and each point of the outlet, its end points among them,
// lets out the unit discharge within 0.5 %, which the balance books; the two codings give one flow. Where the segment
// from a walled end point to the outlet's first point lets nothing through, the end point, whose depth is free, has no
// outflow: the water turns along the outlet there, and the end point stands well above the normal depth.
TEST_P(OutletCorners, HoldTheNormalDepthWhateverTheCodingOfTheEnds) {
  const Row& row = GetParam();
  std::vector<double> depths[2];
  for (const bool walled_ends : {true, false}) {
    const auto [results, booked] = outlet_flow(row, walled_ends);
    if (results.steps.empty()) return;
    const std::vector<double>&h = results.last("WATER DEPTH"), &u = results.last("VELOCITY U");
    double departure = 0, outflow = 0;
    for (const double depth : h) departure = std::max(departure, std::abs(depth / row.normal_depth - 1));
    for (const int point : points_at_x(results, row.length))
      outflow = std::max(outflow, std::abs(h[point] * u[point] / row.unit_discharge - 1));
    EXPECT_LT(departure, 0.005) << (walled_ends ? "walled ends" : "liquid ends");
    EXPECT_LT(outflow, 0.005) << (walled_ends ? "walled ends" : "liquid ends");
    EXPECT_NEAR(booked, row.unit_discharge * row.width, 0.005 * row.unit_discharge * row.width);
    depths[walled_ends ? 0 : 1] = h;
  }
  EXPECT_LT(largest_difference(depths[0], depths[1]), 1e-3 * row.normal_depth);
}

INSTANTIATE_TEST_SUITE_P(Rows, OutletCorners,
                         testing::Values(Row{"LevelTreatment1", 1, 1}, Row{"LevelTreatment2", 1, 2},
                                         Row{"ThompsonTreatment1", 2, 1}, Row{"ThompsonTreatment2", 2, 2},
                                         Row{"LevelFromRest", 1, 2, 7, true}, Row{"ThompsonFromRest", 2, 1, 7, true},
                                         Row{"LevelStep35", 1, 1, 35}, Row{"LevelStep140", 1, 2, 140},
                                         Row{"LevelStrickler", 1, 1, 7, false, 2000, 100, 20, 1e-3, 1, 3, 40, 0.8686},
                                         on_sheet({"LevelOnSheet", 1, 1, 5}),
                                         on_sheet({"LevelOnSheetStep60", 1, 2, 60}),
                                         on_sheet({"ThompsonOnSheet", 2, 2, 5})),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
