// A dye that a discharge inlet brings in, carried by the finite element schemes of the tracers, on an irregular mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// A reach 600 m by 120 m in cells of 10 m by 5 m on a slope of 4e-4: 200 m³/s of a dye of 1 g/L enter through the
/// middle 80 m of the side x = 0, whose walls go on in line, and the level is held over the middle 80 m of x = 600.
constexpr double reach_width = 120, inlet_half_width = 40, discharge = 200;

bool on_inlet_width(double y) { return std::abs(y - reach_width / 2) <= inlet_half_width + 1e-9; }

FlowCase reach() {
  return {
      triangulate({.nx = 60, .ny = 24, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return 4e-4 * (600 - x); },
      [](double x, double y) {
        if (!on_inlet_width(y) || (x > 0 && x < 600)) return wall_codes;
        return x == 0 ? discharge_codes : level_codes;
      }};
}

/// The points of the wall beside the ends of the inlet.
std::vector<int> beside_inlet_ends(const Results& results) {
  std::vector<int> points;
  for (int point = 0; point < std::ssize(results.x); ++point)
    if (results.x[point] == 0 && std::abs(std::abs(results.y[point] - reach_width / 2) - inlet_half_width - 5) < 1e-9)
      points.push_back(point);
  return points;
}

/// Holds the dye of the points beside the inlet's ends within what enters and what stood there, at every written step.
void expect_within_inputs_beside_inlet_ends(const Results& results) {
  const std::vector<int> beside_ends = beside_inlet_ends(results);
  ASSERT_EQ(beside_ends.size(), 2U);
  for (std::size_t step = 0; step < results.steps.size(); ++step)
    for (const int point : beside_ends) {
      const double dye = results.steps[step].at("DYE")[point];
      EXPECT_TRUE(dye >= 0 && dye <= 1 + 1e-9)
          << dye << " at y = " << results.y[point] << ", " << results.times[step] << " s";
    }
}

/// The steering of the reach, with the tracer's scheme, the treatment of the linear system and the time step.
std::string steering(int scheme, int system, double time_step, int graphic_period) {
  return compose(
      "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = 7\nSOLVER ACCURACY = 1.E-10\nTIME STEP = {F5.1}\n"
      "DURATION = 600.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 200\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
      "INITIAL ELEVATION = 2.4\nPRESCRIBED ELEVATIONS = 2.4 ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F6.1}\n"
      "VELOCITY PROFILES = 1 ; 4\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 35.\n"
      "VELOCITY DIFFUSIVITY = 0.1\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
      "PRESCRIBED TRACER VALUES = 0. ; 1.\nDIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1 ; 5 ; {} ; 1\n"
      "GRAPHIC VARIABLES = 'U,V,H,T1'\n",
      system, time_step, graphic_period, discharge, scheme);
}

/// The tracer's advection scheme and the treatment of the linear system.
class InletDye : public testing::TestWithParam<std::tuple<int, int>> {};

// The velocity of an inlet's end carries the inlet's water across the wall segment beside it, into the wall point
// there, whose dye is not prescribed. The continuity equation counts that water, and the finite element schemes of the
// tracer gave it the wall point's own dye: the balance credited the inlet with 0.3 to 0.8 g/L for it, and SUPG took
// the wall point to −1.47 g/L. The water now brings the inlet's dye there, as a source brings its own.
TEST_P(InletDye, EntersWithTheWaterThatCrossesTheWallBesideTheInletsEnds) {
  const auto [scheme, system] = GetParam();
  const FlowCase channel = reach();
  const Outcome outcome = channel.run(steering(scheme, system, 3.0, 20));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  // All the water that enters through the inlet, across its wall ends too, brings 1 g/L.
  const double water_in = outcome.value_after("FLUX BOUNDARY    2:");
  EXPECT_NEAR(water_in, discharge, 1e-3 * discharge);
  EXPECT_NEAR(outcome.value_after("BOUNDARY   2 FLUX:"), water_in, 1e-6 * water_in);
  expect_within_inputs_beside_inlet_ends(read_results());
}

// A step of 60 s carries into the wall point beside an inlet's end several times the water that stands there. With
// the mixing weighted by the implicitation of the tracers (0.6), the share that went with the old value took away
// more than the point held, and the point reached 1.13 g/L under the characteristics and 1.09 under the N scheme,
// from an inlet of 1 g/L and a reach of none.
TEST(InletDyeInLargeSteps, StaysWithinWhatEntersAndWhatStoodBesideTheInletsEnds) {
  for (const int scheme : {1, 7}) {
    SCOPED_TRACE(compose("scheme {}", scheme));
    const FlowCase channel = reach();
    const Outcome outcome = channel.run(steering(scheme, 1, 60.0, 1));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    expect_within_inputs_beside_inlet_ends(read_results());
  }
}

// Under the coupled system the continuity equation takes, on the elements of the inlet's points, a flux that keeps the
// surface there from alternating, and the bore that comes in from the water at rest makes it large. The conservative
// schemes move the dye with the same water: the balance closes to round-off and what the reach holds is what the
// balance says. Carried by the velocity alone, the dye's balance lost 4e-6 to 1e-4 of what entered.
TEST(InletDyeUnderTheCoupledSystem, KeepsItsBalanceWhereTheSurfaceIsHeldBesideTheInlet) {
  for (const int scheme : {5, 14})
    for (const double time_step : {20.0, 60.0}) {
      SCOPED_TRACE(compose("scheme {}, step {} s", scheme, time_step));
      const FlowCase channel = reach();
      const Outcome outcome = channel.run(steering(scheme, 1, time_step, 1));
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      const double entered = outcome.value_after("QUANTITY ENTERED THROUGH LIQ. BND.:");
      EXPECT_GT(entered, 0.9 * discharge * 600);
      EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST               :")), 1e-9 * entered);
      const Results results = read_results();
      std::vector<double> held(results.x.size());
      for (std::size_t i = 0; i < held.size(); ++i) held[i] = results.last("WATER DEPTH")[i] * results.last("DYE")[i];
      EXPECT_NEAR(channel.integral(held), outcome.value_after("FINAL QUANTITY                    :"), 1e-6 * entered);
      expect_within_inputs_beside_inlet_ends(results);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, InletDye, testing::Combine(testing::Values(1, 2, 6, 7), testing::Values(1, 2)),
                         [](const auto& row) {
                           return compose("Scheme{}{}", std::get<0>(row.param),
                                          std::get<1>(row.param) == 1 ? "Coupled" : "WaveEquation");
                         });

}  // namespace
}  // namespace quirval::test
