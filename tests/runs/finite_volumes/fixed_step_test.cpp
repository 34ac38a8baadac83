// A fixed finite-volume step beyond the Courant condition, in a closed basin of still water under a hump: where the
// scheme still holds, the run ends with its water whole and no depth below zero; where the step takes a depth below
// zero, the run stops there, says which step, Courant number and node, and leaves the records before it readable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double depth = 2.0, hump = 0.5;  ///< m

struct Row {
  int scheme;
  double factor;  ///< the fixed step over the variable one at a Courant number of 0.99
  bool holds;
};

std::string row_name(const testing::TestParamInfo<Row>& row) {
  return compose("Scheme{}Factor{}", row.param.scheme, static_cast<int>(std::lround(10 * row.param.factor)));
}

class FixedStep : public testing::TestWithParam<Row> {};

TEST_P(FixedStep, HoldsTheWaterOrStopsAtTheFirstNegativeDepth) {
  const auto [scheme, factor, holds] = GetParam();
  // 1000 m by 500 m in jittered cells of 25 m.
  const FlowCase basin(
      triangulate({.nx = 40, .ny = 20, .dx = 25, .dy = 25, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return -depth; });
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                                {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                {"WATER DEPTH     M",
                                 [](double x, double y) {
                                   return depth +
                                          hump * std::exp(-((x - 300) * (x - 300) + (y - 250) * (y - 250)) / 1e4);
                                 }},
                                {"BOTTOM          M", [](double, double) { return -depth; }}});
  const std::string common = compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLAW OF BOTTOM FRICTION = 0\n"
      "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nMASS BALANCE = YES\nGRAPHIC PERIOD = 5\n"
      "DURATION = 300.\n",
      scheme);
  const Outcome variable =
      basin.run(common + "VARIABLE TIME STEP = YES\nDESIRED COURANT NUMBER = 0.99\nTIME STEP = 1.\n");
  ASSERT_TRUE(variable.correct()) << variable.tail();
  const std::size_t listed = variable.listing.find("TIME-STEP: ");
  ASSERT_NE(listed, std::string::npos);
  const double step = factor * std::stod(variable.listing.substr(listed + 11, 40));

  const Outcome fixed = basin.run(common + compose("VARIABLE TIME STEP = NO\nTIME STEP = {}\n", step));
  const Results results = read_results();
  ASSERT_FALSE(results.times.empty());
  for (const auto& record : results.steps)
    for (const double h : record.at("WATER DEPTH")) ASSERT_TRUE(h >= 0.0 && std::isfinite(h)) << h;
  if (holds) {
    ASSERT_TRUE(fixed.correct()) << fixed.tail();
    EXPECT_NEAR(fixed.value_after("FINAL VOLUME                :") / fixed.value_after("INITIAL VOLUME              :"),
                1.0, 1e-12);
    return;
  }
  EXPECT_EQ(fixed.status, 2);
  EXPECT_FALSE(fixed.says("CORRECT END OF RUN"));
  EXPECT_TRUE(fixed.says(compose("VOLFIN: THE FIXED TIME-STEP {} S IS TOO LONG FOR THE EXPLICIT SCHEME", step)))
      << fixed.tail();
  EXPECT_TRUE(fixed.says("ITS COURANT NUMBER REACHES")) << fixed.tail();
  EXPECT_TRUE(fixed.says("SET VARIABLE TIME STEP = YES OR A SHORTER TIME STEP")) << fixed.tail();
  EXPECT_GT(fixed.value_after("ITS COURANT NUMBER REACHES"), 1.0);
  EXPECT_LT(results.times.back(), 300.0);
}

// Roe, HLLC and WAF hold at 1.5 times the step that their measure allows, the first-order kinetic scheme, whose
// measure counts waves of √(1.5 g h), at 3 times; the second-order one shortens a fixed step itself.
INSTANTIATE_TEST_SUITE_P(Schemes, FixedStep,
                         testing::Values(Row{0, 1.5, true}, Row{0, 3, false}, Row{5, 1.5, true}, Row{5, 3, false},
                                         Row{6, 1.5, true}, Row{6, 3, false}, Row{1, 3, true}, Row{1, 6, false},
                                         Row{2, 10, true}),
                         row_name);

}  // namespace
}  // namespace quirval::test
