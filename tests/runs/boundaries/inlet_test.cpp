// A discharge inlet and a level outlet on an irregular mesh hold a uniform flow, with the default keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

/// A straight channel 2000 m by 100 m in 20 m cells, jittered, cut at random and shuffled, on a slope of 1e-3:
/// 100 m³/s enter at x = 0 and the normal depth is held at x = 2000.
constexpr double channel_length = 2000, channel_width = 100, slope = 1e-3, discharge = 100;

FlowCase uniform_channel() {
  return {irregular_channel(100), [](double x, double) { return slope * (channel_length - x); },
          [](double x, double) { return x == 0                ? discharge_codes
                                        : x == channel_length ? level_codes
                                                              : wall_codes; }};
}

struct UniformFlow {
  int treatment;
  double time_step;  ///< s: 5, 25 and 100 give Courant numbers of about 1, 5 and 20 for the gravity wave
  int friction_law;
  double friction_coefficient, normal_depth;  ///< m; for the law and the coefficient
  int profile;                                ///< of the velocity along the inlet
};

std::string row_name(const UniformFlow& row) {
  return compose("Treatment{}Step{}Law{}Profile{}", row.treatment, static_cast<int>(row.time_step), row.friction_law,
                 row.profile);
}

class Inlet : public testing::TestWithParam<UniformFlow> {};

// Without a saw-tooth the inlet lets the uniform flow be: the depth stays within 0.5 % of the normal depth for ten
// hours, and no point along the inlet or the outlet stands 1 mm off its neighbours. The inlet's depth used to
// draw the discharge to its deeper points, which deepened them further, until the run stopped.
TEST_P(Inlet, HoldsTheUniformFlowOfAnIrregularChannel) {
  const UniformFlow& row = GetParam();
  const FlowCase channel = uniform_channel();
  const double velocity = discharge / channel_width / row.normal_depth;
  write_uniform_start(channel, velocity, row.normal_depth,
                      [](double x, double) { return slope * (channel_length - x); });
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F6.1}\nDURATION = 36000.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n"
              "PRESCRIBED ELEVATIONS = {F8.4} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F6.1}\nVELOCITY PROFILES = 1 ; {}\n"
              "LAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = {F8.5}\n",
              row.treatment, row.time_step, static_cast<int>(3600 / row.time_step), row.normal_depth, discharge,
              row.profile, row.friction_law, row.friction_coefficient));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_EQ(results.times.back(), 36000);
  double departure = 0;
  for (const auto& step : results.steps)
    for (const double depth : step.at("WATER DEPTH"))
      departure = std::max(departure, std::abs(depth / row.normal_depth - 1));
  EXPECT_LT(departure, 0.005);
  for (const double side : {0.0, channel_length})
    EXPECT_LT(gap_along(results, points_at_x(results, side), "WATER DEPTH").first, 1e-3) << "at x = " << side;
}

// Nikuradse with a roughness of 0.04125 m and Strickler 40 give normal depths of 0.8243 m and 0.8686 m.
std::vector<UniformFlow> uniform_flows() {
  std::vector<UniformFlow> rows;
  for (const int treatment : {1, 2})
    for (const double time_step : {5.0, 25.0, 100.0})
      for (const int profile : {1, 4}) {
        rows.push_back({treatment, time_step, 5, 0.04125, 0.8243, profile});
        rows.push_back({treatment, time_step, 3, 40.0, 0.8686, profile});
      }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, Inlet, testing::ValuesIn(uniform_flows()),
                         [](const testing::TestParamInfo<UniformFlow>& row) {
                           std::string name = row_name(row.param);
                           std::ranges::replace_if(
                               name, [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

/// The subcritical depth at which a flow of `unit_discharge` m²/s over a bed at `bed` has the head `head`.
double bernoulli_depth(double unit_discharge, double bed, double head) {
  constexpr double g = 9.81;
  double low = std::cbrt(unit_discharge * unit_discharge / g), high = 10 * head;
  for (int halving = 0; halving < 200; ++halving) {
    const double depth = 0.5 * (low + high);
    (depth + bed + unit_discharge * unit_discharge / (2 * g * depth * depth) > head ? high : low) = depth;
  }
  return 0.5 * (low + high);
}

// 4.42 m³/s a metre over a bump of 0.2 m in a channel 20 m by 1 m of 0.25 m cells, 2 m deep at the outlet, without
// friction: Froude number 0.5, Courant number 2.6. The depth keeps Bernoulli's head within 0.13 % (relative L1)
// with either treatment of the linear system, and along the inlet, written every second, no point stands 1 mm off
// its neighbours.
class Bump : public testing::TestWithParam<int> {};

TEST_P(Bump, KeepsBernoullisHeadBetweenADischargeAndALevel) {
  constexpr double unit_discharge = 4.42, outlet_depth = 2.0, bump_length = 20.0;
  const auto bed = [](double x, double) { return 0.2 * std::exp(-std::pow((x - 10) / 2, 2)); };
  const double head = outlet_depth + unit_discharge * unit_discharge / (2 * 9.81 * outlet_depth * outlet_depth);
  const auto depth = [&](double x, double y) { return bernoulli_depth(unit_discharge, bed(x, y), head); };
  const FlowCase channel(
      triangulate(
          {.nx = 80, .ny = 4, .dx = 0.25, .dy = 0.25, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      bed, [&](double x, double) { return x == 0             ? discharge_codes
                                          : x == bump_length ? level_codes
                                                             : wall_codes; });
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [&](double x, double y) { return unit_discharge / depth(x, y); }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", depth},
                        {"BOTTOM          M", bed}});
  const Outcome outcome = channel.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
      "TIME STEP = 0.1\nDURATION = 300.\nGRAPHIC PERIOD = 10\nLISTING PERIOD = 3000\nLAW OF BOTTOM FRICTION = 0\n"
      "PRESCRIBED ELEVATIONS = {F4.1} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F5.2}\n",
      GetParam(), outlet_depth, unit_discharge));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 300, 1e-6);
  double gap = 0, total = 0;
  for (std::size_t point = 0; point < results.x.size(); ++point) {
    const double exact = depth(results.x[point], results.y[point]);
    gap += std::abs(results.last("WATER DEPTH")[point] - exact);
    total += exact;
  }
  EXPECT_LT(gap / total, 0.002);
  EXPECT_LT(gap_along(results, points_at_x(results, 0), "WATER DEPTH").first, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(LinearSystem, Bump, testing::Values(1, 2));

/// The channel above, 1000 m long in cells of 20 m by 10 m, whose inlet bulges upstream by `bulge` m at its middle:
/// the points move upstream by that times sin(π y / 100 m), less and less over the first 200 m.
FlowCase curved_inlet_channel(double bulge) {
  constexpr double length = 1000, bend_length = 200;
  const auto along = [=](double y) { return bulge * std::sin(std::numbers::pi * y / channel_width); };
  Triangulation mesh =
      triangulate({.nx = 50, .ny = 10, .dx = 20, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true});
  for (std::size_t point = 0; point < mesh.x.size(); ++point)
    mesh.x[point] -= std::max(0.0, 1 - mesh.x[point] / bend_length) * along(mesh.y[point]);
  return {std::move(mesh), [=](double x, double) { return slope * (length - x); },
          [=](double x, double y) {
            return std::abs(x + along(y)) < 1e-9 ? discharge_codes : x == length ? level_codes : wall_codes;
          }};
}

// An inlet that bulges by 10 m, the water entering across it (profile 1), Strickler 40, steps of 10 s, three hours,
// by either treatment of the linear system. Its surface rises smoothly towards the middle of the bulge, and keeps
// within 1 cm of the mean of its neighbours at every point (wave equation 4.1 mm, some 2 mm of it still alternating;
// coupled 5.0 mm); it alternated by 9.2 cm with the wave equation before the points beside an inflow took the old
// surface's gradient element by element, and by 1.7 cm with the coupled system before its continuity equation held
// the surface on the elements of the inflow's points. Beyond the bend the depth keeps within 0.5 % of the normal
// depth, 0.8686 m, once the flow has settled.
class CurvedInlet : public testing::TestWithParam<int> {};

TEST_P(CurvedInlet, HoldsItsSurfaceSmoothAndTheUniformFlowBeyondIt) {
  const FlowCase channel = curved_inlet_channel(10);
  const Outcome outcome = channel.run(
      compose("TIME STEP = 10.\nDURATION = 10800.\nGRAPHIC PERIOD = 90\nLISTING PERIOD = 100000\n"
              "INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = 0.8686\nPRESCRIBED ELEVATIONS = 0.8686 ; 0.\n"
              "PRESCRIBED FLOWRATES = 0. ; 100.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
              "TREATMENT OF THE LINEAR SYSTEM = {}\n",
              GetParam()));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 10800, 1e-6);
  std::vector<int> inlet;
  for (int point = 0; point < std::ssize(results.x); ++point)
    if (std::abs(results.x[point] + 10 * std::sin(std::numbers::pi * results.y[point] / channel_width)) < 1e-4)
      inlet.push_back(point);
  std::ranges::sort(inlet, {}, [&](int point) { return results.y[point]; });
  ASSERT_EQ(inlet.size(), 11);
  EXPECT_LT(gap_along(results, inlet, "FREE SURFACE").first, 0.01);
  // The water starts at rest: from the second half of the run on.
  double departure = 0;
  for (std::size_t step = results.steps.size() / 2; step < results.steps.size(); ++step)
    for (std::size_t point = 0; point < results.x.size(); ++point)
      if (results.x[point] > 200)
        departure = std::max(departure, std::abs(results.steps[step].at("WATER DEPTH")[point] / 0.8686 - 1));
  EXPECT_LT(departure, 0.005);
}

INSTANTIATE_TEST_SUITE_P(LinearSystem, CurvedInlet, testing::Values(1, 2));

}  // namespace
}  // namespace quirval::test
