// Every finite-volume scheme brings in the discharge prescribed at an inlet, whether the points at the ends of the
// inlet are walls or belong to the inlet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double channel_length = 400.0, channel_width = 100.0;  // m
constexpr double discharge = 100.0;                              // m³/s

/// A channel 2 m deep in cells of 20 m, as irregular as a mesher leaves them, with the inlet at x = 0 and a level
/// outlet at the other end. With `walls_at_ends` the corner points of both are walls.
FlowCase channel(bool walls_at_ends) {
  return {
      triangulate({.nx = 20, .ny = 5, .dx = 20, .dy = 20, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return -2.0 - 1e-4 * x; },
      [=](double x, double y) {
        if (walls_at_ends && (y == 0 || y == channel_width)) return wall_codes;
        return x == 0 ? discharge_codes : x == channel_length ? level_codes : wall_codes;
      }};
}

/// What passes the inlet, or the outlet, at each listed step, m³/s, from the balance of the listing. Each step lists
/// two lines, one for each liquid boundary: the inlet's is the larger.
std::vector<double> listed_fluxes(const Outcome& outcome, bool inlet) {
  constexpr std::string_view line = "FLUX BOUNDARY";
  std::vector<double> fluxes, pair;
  for (std::size_t place = outcome.listing.find(line); place != std::string::npos;
       place = outcome.listing.find(line, place + 1)) {
    pair.push_back(std::stod(outcome.listing.substr(outcome.listing.find(':', place) + 1, 40)));
    if (pair.size() < 2) continue;
    fluxes.push_back(inlet ? std::ranges::max(pair) : -std::ranges::min(pair));
    pair.clear();
  }
  return fluxes;
}

// The inflow starts from still water, so the fluxes of the cells along the inlet change at every step until the flow
// is steady; the inlet must pass the discharge all the way. 1 m³/s is 1 %.
TEST(FiniteVolumeInflow, EverySchemePassesThePrescribedDischargeWhateverItsEndPoints) {
  for (const bool walls_at_ends : {true, false}) {
    const FlowCase reach = channel(walls_at_ends);
    for (int scheme = 0; scheme <= 6; ++scheme) {
      SCOPED_TRACE(compose("scheme {}, end points {}", scheme, walls_at_ends ? "walls" : "liquid"));
      const Outcome outcome =
          reach.run(compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
                            "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 3000.\n"
                            "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
                            "PRESCRIBED FLOWRATES = {};{}\nPRESCRIBED ELEVATIONS = 0.;0.\n"
                            "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nLISTING PERIOD = 50\n",
                            scheme, discharge, discharge));
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      const std::vector<double> inflows = listed_fluxes(outcome, true);
      ASSERT_GT(inflows.size(), 20U);
      const auto off = [](double inflow) { return std::abs(inflow - discharge); };
      EXPECT_NEAR(std::ranges::max(inflows, {}, off), discharge, 0.005 * discharge) << "at the end " << inflows.back();
      // Once the flow is steady, the same leaves at the other end.
      EXPECT_NEAR(listed_fluxes(outcome, false).back(), discharge, 0.005 * discharge);
      EXPECT_NEAR(outcome.value_after("TOTAL VOLUME LOST             :"), 0.0, 1e-6);
    }
  }
}

// The kinetic schemes carry a tracer in with the inflow. Where the inlet's end points are walls, the half of their
// cells along the inlet lets water in, and that water must bring the inlet's value: once the reach has been flushed
// several times over, the tracer is the inlet's everywhere, under either coding of the end points.
TEST(FiniteVolumeInflow, TheWaterThatEntersAtTheInletsCornersCarriesTheInletsTracer) {
  for (const bool walls_at_ends : {true, false}) {
    const FlowCase reach = channel(walls_at_ends);
    for (const int scheme : {1, 2}) {
      SCOPED_TRACE(compose("scheme {}, end points {}", scheme, walls_at_ends ? "walls" : "liquid"));
      const Outcome outcome =
          reach.run(compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\nVARIABLE TIME STEP = YES\n"
                            "DESIRED COURANT NUMBER = 0.9\nTIME STEP = 1.\nDURATION = 3000.\nGRAPHIC PERIOD = 100000\n"
                            "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
                            "PRESCRIBED FLOWRATES = {};{}\nPRESCRIBED ELEVATIONS = 0.;0.\n"
                            "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
                            "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
                            "INITIAL VALUES OF THE TRACERS = 0.\nPRESCRIBED TRACER VALUES = 1.;1.\n"
                            "GRAPHIC VARIABLES = 'U,V,H,T1'\n",
                            scheme, discharge, discharge));
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      // 0.5 m/s over 3000 s: the reach of 400 m has been flushed nearly four times.
      const Results results = read_results();
      const std::vector<double>& dye = results.last("DYE");
      EXPECT_GT(std::ranges::min(dye), 0.999);
      EXPECT_LT(std::ranges::max(dye), 1.0 + 1e-9);
    }
  }
}

}  // namespace
}  // namespace quirval::test
