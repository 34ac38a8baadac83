// A fixed time step that the finite volumes must shorten still takes the run to its duration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// A valley in cells of 5 m, as irregular as a mesher leaves them.
FlowCase valley() {
  return {triangulate({.nx = 20, .ny = 4, .dx = 5, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
          [](double, double) { return 0.0; }};
}

/// A dam of 4 m over 1 m of water. The kinetic schemes need steps of about 0.05 s there.
void break_dam(const FlowCase& valley) {
  const Field zero = [](double, double) { return 0.0; };
  valley.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                 {"VELOCITY V      M/S", zero},
                                 {"WATER DEPTH     M", [](double x, double) { return x < 50 ? 4.0 : 1.0; }},
                                 {"BOTTOM          M", zero}});
}

const std::string dam_steering =
    "EQUATIONS = 'SAINT-VENANT FV'\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\n"
    "LAW OF BOTTOM FRICTION = 0\nGRAPHIC PERIOD = 100000\nDESIRED COURANT NUMBER = 0.8\n";

const std::string dye = "NUMBER OF TRACERS = 1\nINITIAL VALUES OF THE TRACERS = 1.\nGRAPHIC VARIABLES = 'U,V,H,T1'\n";

TEST(FixedStepDuration, TheRunReachesItsDurationOrSaysWhyNot) {
  const FlowCase dam = valley();
  break_dam(dam);
  const auto depths = [&](const std::string& keywords) {
    const Outcome outcome = dam.run(dam_steering + keywords);
    EXPECT_TRUE(outcome.correct()) << keywords << outcome.tail();
    return std::pair{outcome, read_results()};
  };
  const Results reference = depths("FINITE VOLUME SCHEME = 2\nVARIABLE TIME STEP = YES\nDURATION = 8.").second;

  struct Case {
    std::string keywords;
    double end;           ///< s
    bool warned;          ///< the listing says that the steps asked for end before the end time
    bool like_reference;  ///< the depths end as with a variable step
    int steps = 0;        ///< if not 0, the run takes so many
  };
  const Case cases[] = {
      {"FINITE VOLUME SCHEME = 2\nTIME STEP = 0.5\nDURATION = 8.", 8.0, false, true},
      {"FINITE VOLUME SCHEME = 1\nTIME STEP = 0.5\nDURATION = 8.", 8.0, false, false},
      // The tracers make the kinetic scheme compute the fluxes of each step at the end of the one before.
      {"FINITE VOLUME SCHEME = 2\nTIME STEP = 0.5\nDURATION = 8.\n" + dye, 8.0, false, true},
      // A fixed step that nothing shortens keeps its count.
      {"FINITE VOLUME SCHEME = 5\nTIME STEP = 0.05\nDURATION = 8.", 8.0, false, false, 160},
      // A run given by its number of steps keeps it, and says what time they reach.
      {"FINITE VOLUME SCHEME = 2\nTIME STEP = 0.5\nNUMBER OF TIME STEPS = 16", std::nan(""), true, false, 16},
  };
  for (const auto& [keywords, end, warned, like_reference, steps] : cases) {
    SCOPED_TRACE(keywords);
    const auto [outcome, results] = depths(keywords);
    if (!outcome.correct()) continue;
    EXPECT_EQ(outcome.says("THE SCHEME SHORTENED THE FIXED TIME STEP"), warned);
    if (steps != 0) {
      EXPECT_EQ(outcome.value_after("ITERATION"), steps);
    }
    if (warned) {
      EXPECT_LT(results.times.back(), 8.0);
      EXPECT_NEAR(outcome.value_after("STEPS ASKED FOR END AT"), results.times.back(), 1e-6);
    } else {
      EXPECT_NEAR(results.times.back(), end, 1e-9);
    }
    if (keywords.find("TRACERS") != std::string::npos) {
      ASSERT_TRUE(results.steps.back().contains("TRACER 1"));
      const auto [lowest, highest] = std::ranges::minmax(results.last("TRACER 1"));
      EXPECT_NEAR(lowest, 1.0, 1e-9);
      EXPECT_NEAR(highest, 1.0, 1e-9);
    }
    if (like_reference) {
      const std::vector<double>&h = results.last("WATER DEPTH"), &h_reference = reference.last("WATER DEPTH");
      double largest = 0.0;
      for (std::size_t i = 0; i < h.size(); ++i) largest = std::max(largest, std::abs(h[i] - h_reference[i]));
      EXPECT_LT(largest, 0.02);
    }
  }
}

}  // namespace
}  // namespace quirval::test
