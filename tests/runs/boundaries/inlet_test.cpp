// A discharge inlet and a level outlet on an irregular mesh hold a uniform flow, with the default keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [=](double, double) { return velocity; }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", [&](double, double) { return row.normal_depth; }},
                        {"BOTTOM          M", [](double x, double) { return slope * (channel_length - x); }}});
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

}  // namespace
}  // namespace quirval::test
