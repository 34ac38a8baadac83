// A channel with a weir of type 1 across it: what passes over the crest, and how the water runs along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// 420 m by 100 m of 20 m cells; the cells of the eleventh column are left out, and the weir joins their two sides.
constexpr double cell = 20, width = 100, length = 420, side_a_x = 200, side_b_x = 220;
constexpr double discharge = 100, crest = 2, coefficient = 0.4, tail = 1.5, g = 9.81;

/// The points of the side x = `x`, from south to north.
std::vector<int> side_points(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  std::vector<int> points;
  for (int k = 0; k < std::ssize(xs); ++k)
    if (std::abs(xs[k] - x) < 1e-9) points.push_back(k);
  std::ranges::sort(points, {}, [&](int k) { return ys[k]; });
  return points;
}

std::string numbers(const std::vector<int>& points) {
  std::string listed;
  for (const int k : points) listed += std::to_string(k + 1) + " ";
  return listed;
}

/// `nx` by 5 cells of 20 m without those of `gap`; irregular ones have their inner points moved by up to a fifth of a
/// cell, their diagonals drawn at random and their numbering shuffled.
Triangulation cells(int nx, const CellBlock& gap, bool irregular) {
  return triangulate({.nx = nx,
                      .ny = 5,
                      .dx = cell,
                      .dy = cell,
                      .jitter = irregular ? 0.2 : 0.0,
                      .shuffle = irregular,
                      .island = gap,
                      .random_diagonals = irregular});
}

/// The treatment of the linear system that couples depth and velocity.
constexpr const char* coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";

struct Row {
  const char* name;
  int tangent_option;
  double time_step;
  bool irregular;
  const char* treatment = "";
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class WeirAcrossAChannel : public testing::TestWithParam<Row> {};

// 100 m³/s come in at the west end over a flat bed, under Strickler 40, and leave at the east end at a level of
// 1.5 m; the weir's crest stands at 2 m. Across a straight channel the surface along the crest is flat, so the water
// runs along it at no speed whatever the tangential option, and the free law sets the level upstream:
// Z = 2 + (q / (μ √(2g)))^(2/3) = 2.683 m for q = 1 m²/s. The friction law's steady speed K h^(2/3) √S answers a
// change of slope by u / (2 S), without bound as the surface flattens: taken as the speed of the step, it turns the
// smallest ripple along the crest over and larger, and the crest runs faster than the river.
TEST_P(WeirAcrossAChannel, PassesWhatItsLawSaysAndNothingRunsAlongTheCrest) {
  const Row& row = GetParam();
  const FlowCase channel(
      cells(21, {10, 0, 1, 5}, row.irregular), [](double, double) { return 0.0; },
      [](double x, double) { return x == 0        ? discharge_codes
                                    : x == length ? level_codes
                                                  : wall_codes; });
  const double upstream_level = crest + std::pow(discharge / width / (coefficient * std::sqrt(2 * g)), 2.0 / 3.0);
  const double river_speed = discharge / width / upstream_level;
  const auto west = [](double x) { return x < side_a_x + 1; };
  channel.write_fields(
      "Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double) { return discharge / width / (west(x) ? 2.7 : tail); }},
                 {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                 {"WATER DEPTH     M", [&](double x, double) { return west(x) ? 2.7 : tail; }},
                 {"BOTTOM          M", [](double, double) { return 0.0; }}});
  const Triangulation& mesh = channel.triangulation();
  const std::vector<int> side_a = side_points(mesh.x, mesh.y, side_a_x), side_b = side_points(mesh.x, mesh.y, side_b_x);
  write_file("Q2DSEU",
             compose("#\n1 {}\n#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n", row.tangent_option, side_a.size(),
                     numbers(side_a), numbers(side_b), side_a.size(), crest, side_a.size(), coefficient));
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n"
              "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nPRESCRIBED FLOWRATES = {};{}\n"
              "PRESCRIBED ELEVATIONS = {};{}\nTIME STEP = {}\nDURATION = 1200.\nGRAPHIC PERIOD = 1\n"
              "GRAPHIC VARIABLES = 'U,V,S'\n",
              discharge, discharge, tail, tail, row.time_step) +
      row.treatment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();

  // Both sides run north: the speed along the crest is v.
  double along = 0;
  for (const auto& step : results.steps)
    for (const std::vector<int>* side : {&side_a, &side_b})
      for (const int k : *side) along = std::max(along, std::abs(step.at("VELOCITY V")[k]));
  EXPECT_LT(along, 0.01 * river_speed);

  for (const int k : side_a) {
    const double head = results.last("FREE SURFACE")[k] - crest;
    EXPECT_NEAR(coefficient * std::sqrt(2 * g) * head * std::sqrt(head) / (discharge / width), 1, 0.005)
        << "at y = " << results.y[k];
  }
  // Settled: what enters at one end leaves at the other.
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    1:") + outcome.value_after("FLUX BOUNDARY    2:"), 0,
              0.005 * discharge);
}

INSTANTIATE_TEST_SUITE_P(
    Weirs, WeirAcrossAChannel,
    testing::Values(Row{"NoTangentAt1s", 0, 1, false}, Row{"NoTangentAt20s", 0, 20, false},
                    Row{"NoTangentAt1sIrregular", 0, 1, true}, Row{"NoTangentAt20sIrregular", 0, 20, true},
                    Row{"FrictionTangentAt1s", 1, 1, false}, Row{"FrictionTangentAt20s", 1, 20, false},
                    Row{"FrictionTangentAt1sIrregular", 1, 1, true}, Row{"FrictionTangentAt20sIrregular", 1, 20, true},
                    Row{"FrictionTangentCoupledAt5sIrregular", 1, 5, true, coupled}),
    [](const auto& param) { return std::string(param.param.name); });

struct Reach {
  const char* name;
  double time_step;
  bool irregular;
  const char* treatment = "";
};

void PrintTo(const Reach& reach, std::ostream* out) { *out << reach.name; }

class WeirAlongAChannel : public testing::TestWithParam<Reach> {};

// Two channels 400 m long and 40 m wide on a flat bed, under Strickler 40, apart by a weir of crest 2.3 m between
// x = 20 and 380 m: 50 m³/s come into the northern one at its west end, spill over the weir, and leave the southern
// one at its east end at a level of 1.5 m. The surface along the crest falls and rises from point to point, and the
// water runs along it as the friction law says at the run's own levels: K h^(2/3) √S, h the head over the crest and S
// the fall from the point before to the point after, never faster than the river comes in.
TEST_P(WeirAlongAChannel, RunsAlongTheCrestAtTheFrictionLawsSpeed) {
  const Reach& reach = GetParam();
  constexpr double river = 50, lateral_crest = 2.3, strickler = 40, banks = 40;
  const FlowCase channels(
      cells(20, {0, 2, 20, 1}, reach.irregular), [](double, double) { return 0.0; },
      [](double x, double y) {
        return x == 0 && y > 61 ? discharge_codes : x == 400 && y < 39 ? level_codes : wall_codes;
      });
  const Triangulation& mesh = channels.triangulation();
  // The points of the line y = `y` from x = 20 to 380 m, from west to east.
  const auto along = [&](double y) {
    std::vector<int> points;
    for (int k = 0; k < std::ssize(mesh.x); ++k)
      if (std::abs(mesh.y[k] - y) < 1e-9 && mesh.x[k] > 1 && mesh.x[k] < 399) points.push_back(k);
    std::ranges::sort(points, {}, [&](int k) { return mesh.x[k]; });
    return points;
  };
  const std::vector<int> side_a = along(60), side_b = along(40);
  write_file("Q2DSEU", compose("#\n1 1\n#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n", side_a.size(), numbers(side_a),
                               numbers(side_b), side_a.size(), lateral_crest, side_a.size(), coefficient));
  const Outcome outcome = channels.run(
      compose(
          "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\nNUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n"
          "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = {}\nPRESCRIBED FLOWRATES = {};{}\n"
          "PRESCRIBED ELEVATIONS = {};{}\nTIME STEP = {}\nDURATION = 3600.\nGRAPHIC PERIOD = {}\n"
          "GRAPHIC VARIABLES = 'U,V,S'\n",
          tail, strickler, river, river, tail, tail, reach.time_step, 60 / reach.time_step) +
      reach.treatment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();

  // Until the river tops the crest, some 260 s in, the weir is a wall along which the first flood slides.
  double fastest = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step)
    for (const int k : side_a)
      if (results.times[step] >= 600) fastest = std::max(fastest, std::abs(results.steps[step].at("VELOCITY U")[k]));
  EXPECT_LT(fastest, river / (banks * (lateral_crest + 0.2)));

  const std::vector<double>& level = results.last("FREE SURFACE");
  double moving = 0;
  for (std::size_t i = 1; i + 1 < side_a.size(); ++i) {
    const int before = side_a[i - 1], point = side_a[i], after = side_a[i + 1];
    const double slope = (level[before] - level[after]) / (results.x[after] - results.x[before]);
    const double head = std::max(level[point] - lateral_crest, 0.0);
    const double law = std::copysign(strickler * std::pow(head, 2.0 / 3.0) * std::sqrt(std::abs(slope)), slope);
    EXPECT_NEAR(results.last("VELOCITY U")[point], law, 0.01 * std::abs(law) + 1e-4) << "at x = " << results.x[point];
    moving = std::max(moving, std::abs(law));
  }
  // The crest's water does run.
  EXPECT_GT(moving, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Weirs, WeirAlongAChannel,
                         testing::Values(Reach{"At1s", 1, false}, Reach{"At20s", 20, false},
                                         Reach{"At1sIrregular", 1, true}, Reach{"At20sIrregular", 20, true},
                                         Reach{"CoupledAt5sIrregular", 5, true, coupled}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quirval::test
