// An oil spill through the real program. The built-in release is at step 10000, at (336000, 371000).
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// Still water over 200 m by 40 m, with the release 50 m from its western end, unless told otherwise.
struct SpilledPond : FlowCase {
  SpilledPond(double depth, std::string_view decay_rate, const std::string& steering,
              const Rectangle& pond = {.nx = 10, .ny = 4, .dx = 20.0, .dy = 10.0, .x0 = 335950.0, .y0 = 370980.0})
      : FlowCase(triangulate(pond), [depth](double, double) { return -depth; }) {
    write_file("Q2DMIG",
               compose("-\n1\n-\n0.9 500.\n-\n1\n-\n0.1 400. 0.02 1.E-5 {}\n-\n850.\n-\n1.E-5\n-\n10.\n-\n288.\n-\n1\n",
                       decay_rate));
    outcome =
        run("LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nLISTING PERIOD = 20000\nGRAPHIC VARIABLES = 'T1'\n"
            "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'OIL'\nDIFFUSION OF TRACERS = NO\nOIL SPILL = YES\n"
            "BRENNOVAL STEERING FILE = 'oil'\nMAXIMUM NUMBER OF FLOATS = 9\nFLOATS FILE = 'floats'\n"
            "FLOAT PRINTOUT PERIOD = 10\n" +
            steering);
  }

  Outcome outcome;
};

// 10 m³ of oil at 850 kg/m³ released as the 100 particles of the patch that fall in a pond ending 9.5 m east and north
// of its first point: the listing's initial mass is what was spilt, whatever room the floats leave.
TEST(OilSpill, TheReleasedParticlesShareTheWholeSpill) {
  for (const int room : {100, 200}) {
    const SpilledPond pond(
        2, "0.", compose("NUMBER OF TIME STEPS = 10001\nGRAPHIC PERIOD = 10001\nMAXIMUM NUMBER OF FLOATS = {}", room),
        {.nx = 7, .ny = 5, .dx = 8.5, .dy = 5.9, .x0 = 335950.0, .y0 = 370980.0});
    ASSERT_TRUE(pond.outcome.correct()) << pond.outcome.tail();
    EXPECT_NEAR(pond.outcome.value_after("INITIAL MASS"), 8500, 1e-9 * 8500) << room;
  }
}

TEST(OilSpill, WhatDissolvesReachesTheTracer) {
  const SpilledPond pond(2, "0.", "NUMBER OF TIME STEPS = 10020\nGRAPHIC PERIOD = 10020");
  ASSERT_TRUE(pond.outcome.correct()) << pond.outcome.tail();
  const double dissolved = pond.outcome.value_after("DISSOLVED MASS");
  EXPECT_GT(dissolved, 0.0);
  EXPECT_NEAR(2.0 * pond.integral(read_results().last("OIL")), dissolved, 1e-6 * dissolved);
}

TEST(OilSpill, AwayFromTheSlickTheTracerDecaysAtItsRateWhateverTheDepth) {
  for (const double depth : {1.0, 10.0}) {
    const SpilledPond pond(depth, "2.E-4",
                           "NUMBER OF TIME STEPS = 12000\nGRAPHIC PERIOD = 2000\nINITIAL VALUES OF THE TRACERS = 1.");
    ASSERT_TRUE(pond.outcome.correct()) << pond.outcome.tail();
    const Results results = read_results();
    EXPECT_NEAR(results.last("OIL").back() / results.steps.at(5).at("OIL").back() / std::exp(-0.4), 1, 0.01) << depth;
  }
}

}  // namespace
}  // namespace quirval::test
