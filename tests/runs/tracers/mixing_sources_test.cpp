// A source and a withdrawal on one point: the water that enters dilutes the point's water, and the withdrawal takes the
// point's mixed water out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "dyed_basin.h"
#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double source_x = 100, source_y = 20;

/// What enters and what is withdrawn at the point, m³/s.
struct Pair {
  const char* name;
  double inflow, withdrawal;
};

/// Writes Q2DPRE: the water at rest, 5 m deep, with a dye of 0.5 g/L everywhere.
void start_at_rest_half_dyed(const FlowCase& basin) {
  const Field zero = [](double, double) { return 0.0; };
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                {"VELOCITY V      M/S", zero},
                                {"WATER DEPTH     M", [](double, double) { return 5.0; }},
                                {"BOTTOM          M", [](double, double) { return -5.0; }},
                                {"DYE             G/L", [](double, double) { return 0.5; }}});
}

/// The dyed basin with an inflow of dye 1 g/L and a withdrawal on the point nearest (100, 20).
Outcome run_pair(const FlowCase& basin, int scheme, int source_option, const Pair& pair, double time_step,
                 double duration, const std::string& more = "") {
  start_at_rest_half_dyed(basin);
  return basin.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = {}\nDURATION = {}\n"
      "GRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
      "MASS BALANCE = YES\nABSCISSAE OF THE SOURCES = {} ; {}\nORDINATES OF THE SOURCES = {} ; {}\n"
      "DISCHARGES OF THE SOURCES = {} ; {}\nVALUES OF THE TRACERS AT THE SOURCES = 1. ; 0.\nSOURCE OPTION = {}\n"
      "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\nDIFFUSION OF TRACERS = NO\n"
      "TYPE OF ADVECTION = 1 ; 5 ; {} ; 1\nGRAPHIC VARIABLES = 'U,V,H,T1'\n{}",
      time_step, duration, source_x, source_x, source_y, source_y, pair.inflow, -pair.withdrawal, source_option, scheme,
      more));
}

std::size_t nearest_point(const Results& results, double x, double y) {
  std::size_t best = 0;
  double closest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < results.x.size(); ++i)
    if (const double d = std::hypot(results.x[i] - x, results.y[i] - y); d < closest) {
      closest = d;
      best = i;
    }
  return best;
}

bool conserving(int scheme) { return (scheme >= 3 && scheme <= 5) || scheme == 13 || scheme == 14; }

std::string row_name(const testing::TestParamInfo<std::tuple<int, int, Pair, double>>& row) {
  return compose("Scheme{}{}{}{}s", std::get<0>(row.param), std::get<1>(row.param) == 1 ? "Spread" : "AtTheNode",
                 std::get<2>(row.param).name, static_cast<int>(std::get<3>(row.param)));
}

class MixingSources : public testing::TestWithParam<std::tuple<int, int, Pair, double>> {};

// The basin holds 0.5 g/L; the only water that brings dye brings 1 g/L. Every point's water is a blend of the two, so
// the dye stays within [0.5, 1] g/L at every step (SUPG, which is not monotone, within [0, 1]), and the schemes that
// conserve the dye close its balance: what the inflow brought less what the withdrawal took is what the basin gained.
// Mixed as one source of the net discharge whose dye counted the withdrawal at the point's old value, the point took
// (20·1 − 10·0.5)/10 = 1.5 g/L, and a point whose inflow equals its withdrawal took no dilution at all, while the
// balance booked the dye that entered.
TEST_P(MixingSources, KeepTheDyeWithinItsInputs) {
  const auto& [scheme, source_option, pair, time_step] = GetParam();
  const FlowCase basin = dyed_basin();
  const Outcome outcome = run_pair(basin, scheme, source_option, pair, time_step, 6 * time_step);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 6 * time_step, 1e-6);
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const auto [low, high] = std::ranges::minmax(results.steps[step].at("DYE"));
    EXPECT_GE(low, (scheme == 2 ? 0 : 0.5) - 1e-6) << results.times[step] << " s";
    EXPECT_LE(high, 1 + 1e-6) << results.times[step] << " s";
  }
  // The dye at the source's point has risen: the inflow dilutes it whatever the withdrawal takes.
  EXPECT_GT(results.last("DYE")[nearest_point(results, source_x, source_y)], 0.5 + 1e-3);
  if (!conserving(scheme)) return;
  const double brought = pair.inflow * 6 * time_step;
  EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST               :")), 1e-9 * brought);
  std::vector<double> held(results.x.size());
  for (std::size_t i = 0; i < held.size(); ++i) held[i] = results.last("WATER DEPTH")[i] * results.last("DYE")[i];
  // The listing gives the quantity to a hundredth.
  EXPECT_NEAR(basin.integral(held), outcome.value_after("FINAL QUANTITY                    :"), 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Schemes, MixingSources,
                         testing::Combine(testing::Values(1, 3, 4, 5, 6, 7, 13, 14), testing::Values(1, 2),
                                          testing::Values(Pair{"Equal", 10, 10}, Pair{"Unequal", 20, 10}),
                                          testing::Values(10.0, 60.0)),
                         row_name);
// SUPG is not monotone: at 30 and 60 s steps its front around the source rises past the inflow's value, with or without
// the sink.
INSTANTIATE_TEST_SUITE_P(ShortSteps, MixingSources,
                         testing::Combine(testing::Values(2), testing::Values(1, 2),
                                          testing::Values(Pair{"Equal", 10, 10}, Pair{"Unequal", 20, 10}),
                                          testing::Values(10.0)),
                         row_name);

// One step from a basin of 0.5 g/L at rest, the dye at rest everywhere but where the sources act, so that the advection
// hands the point its own 0.5 g/L. The point held W₀ = A h − W⁺ + W⁻ before the step, A its area and h its new depth;
// the inflow W⁺ = 20 m³/s · Δt of 1 g/L mixes with it and the withdrawal W⁻ takes the mixture out, which leaves
// (0.5 W₀ + W⁺) / (W₀ + W⁺).
TEST(MixingSourcesByHand, GiveTheBlendOfThePointsWaterAndTheInflow) {
  const FlowCase basin = dyed_basin();
  for (const int scheme : {1, 6})
    for (const Pair& pair : {Pair{"Equal", 20, 20}, Pair{"Unequal", 20, 10}}) {
      SCOPED_TRACE(compose("scheme {}, {}", scheme, pair.name));
      constexpr double time_step = 10;
      const Outcome outcome = run_pair(basin, scheme, 2, pair, time_step, time_step, "MASS-LUMPING ON H = 1.\n");
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      const Results results = read_results();
      const std::size_t point = nearest_point(results, source_x, source_y);
      std::vector<double> basis(results.x.size(), 0.0);
      basis[point] = 1;
      const double area = basin.integral(basis);
      const double inflow = pair.inflow * time_step, withdrawal = pair.withdrawal * time_step;
      const double before = area * results.last("WATER DEPTH")[point] - inflow + withdrawal;
      EXPECT_NEAR(results.last("DYE")[point], (0.5 * before + inflow) / (before + inflow), 1e-6);
    }
}

}  // namespace
}  // namespace quirval::test
