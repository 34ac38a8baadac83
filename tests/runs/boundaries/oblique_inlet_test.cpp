// A discharge inlet cut across a channel at a slant, the water given the channel's direction, holds the uniform flow
// with a smooth surface along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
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
FlowCase oblique_channel(const Slant& row, double bed_slope = slope) {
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
  return {std::move(mesh), [=](double x, double) { return bed_slope * (length - x); },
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

/// What three hours of uniform flow `depth` deep leave: the largest gap of the surface along the slanted inlet from the
/// mean of its neighbours, the largest departure from `depth` anywhere, and what the inlet let in, m³/s.
struct Held {
  double gap = 0, departure = 0, inflow = 0;
};

/// Runs the channel from its uniform flow of `flow` m³/s, `depth` deep, with the keywords `steering` besides; the
/// inlet's points take the channel's direction where `along_the_channel`.
void hold_uniform_flow(const Slant& row, double bed_slope, double depth, double flow, const std::string& steering,
                       bool along_the_channel, Held& held) {
  const FlowCase channel = oblique_channel(row, bed_slope);
  if (along_the_channel) give_the_inlet_the_channels_direction();
  const double velocity = flow / width / depth, time_step = row.time_step / row.refinement;
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [=](double, double) { return velocity; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [=](double, double) { return depth; }},
                                  {"BOTTOM          M", [=](double x, double) { return bed_slope * (length - x); }}});
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F6.2}\nDURATION = 10800.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\n"
              "PRESCRIBED ELEVATIONS = {F8.4} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F6.1}\nLAW OF BOTTOM FRICTION = 3\n{}",
              row.treatment, time_step, static_cast<int>(900 / time_step), static_cast<int>(10800 / time_step), depth,
              flow, steering));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 10800, 1e-6);
  const double slant = std::tan(row.angle * std::numbers::pi / 180);
  std::vector<int> inlet;
  for (int point = 0; point < std::ssize(results.x); ++point)
    if (std::abs(results.x[point] - slant * results.y[point]) < 1e-4) inlet.push_back(point);
  std::ranges::sort(inlet, {}, [&](int point) { return results.y[point]; });
  ASSERT_EQ(inlet.size(), 5 * row.refinement + 1);
  held.gap = gap_along(results, inlet, "FREE SURFACE").first;
  for (const auto& step : results.steps)
    for (const double water : step.at("WATER DEPTH"))
      held.departure = std::max(held.departure, std::abs(water / depth - 1));
  held.inflow = last_fluxes(outcome).first;
}

class ObliqueInlet : public testing::TestWithParam<Slant> {};
class SteepObliqueInlet : public testing::TestWithParam<Slant> {};

// 100 m³/s of uniform flow, Strickler 40, three hours, with `VELOCITY PROFILES` 2. The depth keeps within 0.5 % of the
// normal depth everywhere, the inlet lets the discharge in, and no point of the surface along the inlet stands 1 mm
// off the mean of its neighbours (the surface falls with the bed along it, by 5.8 to 17.3 cm).
//
// Profiles 1 and 4 instead drive the water across the slanted inlet, normal to it, and so against the bank that it
// meets at an acute angle: at 45° the surface stands 28 cm high in that corner and 21 mm off its neighbours, and 21 to
// 24 mm off on cells halved and halved again. On 20 m cells the coupled system stands 1.0 to 7.0 mm off with profile 2,
// and at 60° the wave equation leaves the acute corner's point 0.9 % low; those rows take cells of 10 m.
TEST_P(ObliqueInlet, HoldsTheUniformFlowWithTheChannelsDirection) {
  Held held;
  ASSERT_NO_FATAL_FAILURE(hold_uniform_flow(GetParam(), slope, normal_depth, discharge,
                                            "VELOCITY PROFILES = 1 ; 2\nFRICTION COEFFICIENT = 40.\n", true, held));
  EXPECT_LT(held.gap, 1e-3);
  EXPECT_LT(held.departure, 0.005);
  EXPECT_NEAR(held.inflow, discharge, 0.005 * discharge);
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

// 18 m³/s of uniform flow down a bed falling by 4.5e-3, Strickler 20, three hours, with the default velocity profile:
// 0.30 m deep, so that the bed along the inlet rises by more than the depth (0.45 m at 45°, 0.78 m at 60°). The
// surface falls with the river along the inlet; the points of its upper part stand above the surface of its lowest
// point, and are no bank. The profile drives the water against the acute corner, which stands 5 to 7 % deep. Where
// those points lent no level, the upper part took its shares by its own depths: the corner stood 33 to 36 % deep and
// the surface 14 to 25 mm off its neighbours along the inlet.
TEST_P(SteepObliqueInlet, LetsTheUpperPartOfTheInletSpreadTheDischarge) {
  constexpr double bed_slope = 4.5e-3, flow = 18, strickler = 20;
  const double depth = std::pow(flow / width / (strickler * std::sqrt(bed_slope)), 0.6);
  Held held;
  ASSERT_NO_FATAL_FAILURE(hold_uniform_flow(GetParam(), bed_slope, depth, flow,
                                            compose("FRICTION COEFFICIENT = {F4.1}\n", strickler), false, held));
  EXPECT_LT(held.gap, 0.01);
  EXPECT_LT(held.departure, 0.08);
  EXPECT_NEAR(held.inflow, flow, 0.005 * flow);
}

INSTANTIATE_TEST_SUITE_P(Rows, SteepObliqueInlet, testing::Values(Slant{45, 2, 25, 1}, Slant{60, 2, 25, 2}),
                         [](const testing::TestParamInfo<Slant>& row) {
                           return compose("Angle{}", static_cast<int>(row.param.angle));
                         });

}  // namespace
}  // namespace quirval::test
