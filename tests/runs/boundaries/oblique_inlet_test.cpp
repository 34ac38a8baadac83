// A discharge inlet cut across a channel at a slant, the water given the channel's direction, holds the uniform flow
// with a smooth surface along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

constexpr double length = 1000, width = 100, slope = 1e-3, discharge = 100, normal_depth = 0.8686;

struct Slant {
  double angle;  ///< degrees between the inlet and a line square across the channel
  int treatment;
  double time_step;  ///< s, on cells of 20 m: 5, 25 and 100 give Courant numbers of about 1, 5 and 20
  int refinement;    ///< cells of 20 m divided by this, and the time step with them
};

/// The channel 1000 m by 100 m of `irregular_channel`, its cells divided by `refinement`, whose inlet runs from (0, 0)
/// to (100 m tan `angle`, 100 m): the points move downstream by y tan `angle`, less and less over the first 400 m.
FlowCase oblique_channel(const Slant& row) {
  constexpr double bend_length = 400;
  const double slant = std::tan(row.angle * std::numbers::pi / 180), cell = 20.0 / row.refinement;
  Triangulation mesh = triangulate({.nx = 50 * row.refinement,
                                    .ny = 5 * row.refinement,
                                    .dx = cell,
                                    .dy = cell,
                                    .jitter = 0.2,
                                    .shuffle = true,
                                    .random_diagonals = true});
  for (std::size_t point = 0; point < mesh.x.size(); ++point)
    mesh.x[point] += std::max(0.0, 1 - mesh.x[point] / bend_length) * slant * mesh.y[point];
  return {std::move(mesh), [](double x, double) { return slope * (length - x); },
          [=](double x, double y) {
            return std::abs(x - slant * y) < 1e-6 ? discharge_codes : x == length ? level_codes : wall_codes;
          }};
}

/// Gives the inlet's points the channel's direction, (1, 0), in the boundary-conditions file.
void give_the_inlet_the_channels_direction() {
  std::string lines, line;
  std::istringstream file(read_file("Q2DCLI"));
  while (std::getline(file, line)) {
    if (line.starts_with("4 5 5 0 0 0 ")) line = "4 5 5 0 1 0 " + line.substr(12);
    lines += line + "\n";
  }
  write_file("Q2DCLI", lines);
}

class ObliqueInlet : public testing::TestWithParam<Slant> {};

// 100 m³/s of uniform flow, Strickler 40, three hours, with `VELOCITY PROFILES` 2. The depth keeps within 0.5 % of the
// normal depth everywhere, the inlet lets the discharge in, and no point of the surface along the inlet stands 1 mm
// off the mean of its neighbours (the surface falls with the bed along it, by 5.8 to 17.3 cm).
//
// Profiles 1 and 4 instead drive the water across the slanted inlet, normal to it, and so against the bank that it
// meets at an acute angle: at 45° the surface stands 28 cm high in that corner and 21 mm off its neighbours, and 21 to
// 24 mm off on cells halved and halved again. On 20 m cells the coupled system stands 1.0 to 7.0 mm off with profile 2,
// and at 60° the wave equation leaves the acute corner's point 0.9 % low; those rows take cells of 10 m.
TEST_P(ObliqueInlet, HoldsTheUniformFlowWithTheChannelsDirection) {
  const Slant& row = GetParam();
  const FlowCase channel = oblique_channel(row);
  give_the_inlet_the_channels_direction();
  const double velocity = discharge / width / normal_depth, time_step = row.time_step / row.refinement;
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [=](double, double) { return velocity; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [](double, double) { return normal_depth; }},
                                  {"BOTTOM          M", [](double x, double) { return slope * (length - x); }}});
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F6.2}\nDURATION = 10800.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\n"
              "PRESCRIBED ELEVATIONS = {F8.4} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F6.1}\nVELOCITY PROFILES = 1 ; 2\n"
              "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
              row.treatment, time_step, static_cast<int>(900 / time_step), static_cast<int>(10800 / time_step),
              normal_depth, discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 10800, 1e-6);
  const double slant = std::tan(row.angle * std::numbers::pi / 180);
  std::vector<int> inlet;
  for (int point = 0; point < std::ssize(results.x); ++point)
    if (std::abs(results.x[point] - slant * results.y[point]) < 1e-4) inlet.push_back(point);
  std::ranges::sort(inlet, {}, [&](int point) { return results.y[point]; });
  ASSERT_EQ(inlet.size(), 5 * row.refinement + 1);
  EXPECT_LT(gap_along(results, inlet, "FREE SURFACE").first, 1e-3);
  double departure = 0;
  for (const auto& step : results.steps)
    for (const double depth : step.at("WATER DEPTH"))
      departure = std::max(departure, std::abs(depth / normal_depth - 1));
  EXPECT_LT(departure, 0.005);
  EXPECT_NEAR(last_fluxes(outcome).first, discharge, 0.005 * discharge);
}

std::vector<Slant> slants() {
  std::vector<Slant> rows;
  for (const double angle : {30.0, 45.0, 60.0})
    for (const double time_step : {5.0, 25.0, 100.0}) {
      rows.push_back({angle, 2, time_step, angle > 50 ? 2 : 1});
      rows.push_back({angle, 1, time_step, 2});
    }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, ObliqueInlet, testing::ValuesIn(slants()), [](const testing::TestParamInfo<Slant>& row) {
  return compose("Angle{}Treatment{}Step{}", static_cast<int>(row.param.angle), row.param.treatment,
                 static_cast<int>(row.param.time_step));
});

}  // namespace
}  // namespace quirval::test
