// A level inlet cut at a slant across a sloping channel lets its uniform flow be, on an irregular mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

constexpr double channel_length = 2000, channel_width = 100, slope = 1e-3, discharge = 100;

struct Row {
  std::string name;
  double angle;  ///< of the inlet off the normal to the flow, degrees
  int treatment;
  double time_step;  ///< s: 5, 25 and 100 give Courant numbers of about 1, 5 and 20 for the gravity wave
  int friction_law;
  double friction_coefficient, normal_depth;  ///< m; for the law and the coefficient
  bool from_rest = false;                     ///< at the normal depth; then only the last written step is held
};

/// How far downstream of x = 0 the inlet lies at the side y, m.
double inlet_x(double angle, double y) { return std::tan(angle * std::numbers::pi / 180) * (y - 0.5 * channel_width); }

/// The boundary-conditions file with `depth` prescribed at every point of a level boundary.
void prescribe_depth_of_levels(double depth) {
  std::istringstream lines(read_file("Q2DCLI"));
  std::string written, line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> columns;
    for (std::string column; fields >> column;) columns.push_back(column);
    if (columns.at(0) == "5") columns.at(3) = compose("{}", depth);
    for (const std::string& column : columns) written += column + " ";
    written += "\n";
  }
  write_file("Q2DCLI", written);
}

class SlantedLevel : public testing::TestWithParam<Row> {};

// The channel of 2000 m by 100 m in cells of 20 m, jittered, cut at random and shuffled, on a slope of 1e-3, its
// upstream end cut at a slant across it; over its first 400 m the points move along the channel, less and less
// downstream. The normal depth is prescribed at every point of the inlet and of the outlet (a level boundary cut at
// a slant across a sloping bed holds the normal depth, not one level), and the run starts from the uniform flow of
// 100 m³/s, the exact answer. Where the walls turn from the inlet at its downstream end, the points beside the wall
// point brought in none of what they carried while water entered: along the inlet the speed went from 0.13 to 1.43
// m/s where 1.213 is right, and the depth fell 1.0 to 8.6 % below the normal depth downstream. Over ten hours the
// depth now keeps within 0.5 % of the normal depth, the velocity within 0.5 % of the normal flow's, and no point
// along the outlet stands 1 mm off its neighbours. From rest the flow reaches that uniform flow within the ten hours.
TEST_P(SlantedLevel, HoldsTheUniformFlowOfAChannel) {
  const Row& row = GetParam();
  Triangulation mesh =
      triangulate({.nx = 100, .ny = 5, .dx = 20, .dy = 20, .jitter = 0.2, .shuffle = true, .random_diagonals = true});
  constexpr double taper = 400;
  for (std::size_t p = 0; p < mesh.x.size(); ++p)
    mesh.x[p] += std::max(0.0, 1 - mesh.x[p] / taper) * inlet_x(row.angle, mesh.y[p]);
  const auto bed = [](double x, double) { return slope * (channel_length - x); };
  const FlowCase channel(std::move(mesh), bed, [&](double x, double y) {
    return std::abs(x - inlet_x(row.angle, y)) < 1e-6 || x == channel_length ? level_codes : wall_codes;
  });
  prescribe_depth_of_levels(row.normal_depth);
  const double velocity = discharge / channel_width / row.normal_depth, start = row.from_rest ? 0.0 : velocity;
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [=](double, double) { return start; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [&](double, double) { return row.normal_depth; }},
                                  {"BOTTOM          M", bed}});
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F6.1}\nDURATION = 36000.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n"
              "LAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = {F8.5}\n",
              row.treatment, row.time_step, static_cast<int>(3600 / row.time_step), row.friction_law,
              row.friction_coefficient));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_EQ(results.times.back(), 36000);
  double depth_departure = 0, velocity_departure = 0;
  for (std::size_t record = row.from_rest ? results.steps.size() - 1 : 0; record < results.steps.size(); ++record) {
    const auto& step = results.steps[record];
    const std::vector<double>&h = step.at("WATER DEPTH"), &u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    for (std::size_t p = 0; p < h.size(); ++p) {
      depth_departure = std::max(depth_departure, std::abs(h[p] / row.normal_depth - 1));
      velocity_departure = std::max(velocity_departure, std::hypot(u[p] - velocity, v[p]) / velocity);
    }
  }
  EXPECT_LT(depth_departure, 0.005);
  EXPECT_LT(velocity_departure, 0.005);
  EXPECT_LT(gap_along(results, points_at_x(results, channel_length), "WATER DEPTH").first, 1e-3);
}

// Nikuradse with a roughness of 0.04125 m and Strickler 40 give normal depths of 0.8243 m and 0.8686 m.
std::vector<Row> rows() {
  std::vector<Row> all;
  for (const double angle : {30.0, 45.0})
    for (const int treatment : {1, 2})
      for (const double step : {5.0, 25.0, 100.0})
        all.push_back({compose("Slant{}Treatment{}Step{}", static_cast<int>(angle), treatment, static_cast<int>(step)),
                       angle, treatment, step, 5, 0.04125, 0.8243});
  for (const int treatment : {1, 2})
    all.push_back({compose("Slant45Treatment{}Step25Strickler", treatment), 45, treatment, 25, 3, 40, 0.8686});
  for (const int treatment : {1, 2})
    all.push_back(
        {compose("Slant45Treatment{}Step25FromRest", treatment), 45, treatment, 25, 5, 0.04125, 0.8243, true});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Rows, SlantedLevel, testing::ValuesIn(rows()), [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace quirval::test
