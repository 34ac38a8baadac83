// Water that leaves with its dye: through a boundary whose dye is prescribed, and into a sink, on irregular meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dyed_basin.h"
#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// The tracer's scheme, and what else the steering asks.
struct Leaving {
  const char* name;
  int scheme;
  std::string more;
};

class DyeAtAnOutlet : public testing::TestWithParam<Leaving> {};

// A reach 600 m by 120 m in cells of 10 m by 5 m on a slope of 4e-4: 200 m³/s of clean water run in through the side
// x = 0 and out through x = 600, whose level is held and whose dye is prescribed at 1 g/L, as at a mouth where the
// sea's water would enter. No water enters there: the reach holds no dye, its outlet's points included, and the
// balance books nothing through either boundary. Under the characteristics the outlet's points kept the value that
// only entering water brings: they stood at 1 g/L while the water of the reach left through them, and the balance
// booked 1 g/L of every cubic metre that left, 1.2e5 g/L·m³ in 600 s that the reach never held, as a loss.
TEST_P(DyeAtAnOutlet, LeavesWithTheWaterOfTheReach) {
  const Leaving& row = GetParam();
  const FlowCase reach(
      triangulate({.nx = 60, .ny = 24, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return 4e-4 * (600 - x); },
      [](double x, double) -> BoundaryCodes {
        if (x == 0) return discharge_codes;
        if (x == 600) return {5, 4, 4, 5};
        return wall_codes;
      });
  // The water of the reach runs out from the start: at rest, the outlet's points would take its dye in the first step.
  const Field depth = [](double x, double) { return 2.4 - 4e-4 * (600 - x); };
  const Field zero = [](double, double) { return 0.0; };
  reach.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double y) { return 200 / (120 * depth(x, y)); }},
                                {"VELOCITY V      M/S", zero},
                                {"WATER DEPTH     M", depth},
                                {"BOTTOM          M", [](double x, double) { return 4e-4 * (600 - x); }}});
  const Outcome outcome = reach.run(
      compose("SOLVER = 7\nSOLVER ACCURACY = 1.E-10\nTIME STEP = 3.\nDURATION = 600.\nGRAPHIC PERIOD = 20\n"
              "LISTING PERIOD = 200\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\n"
              "PRESCRIBED ELEVATIONS = 2.4 ; 0.\nPRESCRIBED FLOWRATES = 0. ; 200.\nLAW OF BOTTOM FRICTION = 3\n"
              "FRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 0.1\nNUMBER OF TRACERS = 1\n"
              "NAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 1. ; 0.\n"
              "INITIAL VALUES OF THE TRACERS = 0.\nDIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1 ; 5 ; {} ; 1\n"
              "GRAPHIC VARIABLES = 'U,V,H,T1'\n{}",
              row.scheme, row.more));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  double highest = 0;
  for (const auto& step : results.steps)
    for (const double dye : step.at("DYE")) highest = std::max(highest, std::abs(dye));
  EXPECT_LT(highest, 1e-6);
  EXPECT_LT(std::abs(outcome.value_after("BOUNDARY   1 FLUX:")), 1e-6);
  EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST               :")), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Schemes, DyeAtAnOutlet,
                         testing::Values(Leaving{"Characteristics", 1, ""},
                                         Leaving{"CharacteristicsDiffusing", 1,
                                                 "DIFFUSION OF TRACERS = YES\nTRACER DIFFUSIVITY = 0.1\n"},
                                         Leaving{"CharacteristicsCoupled", 1, "TREATMENT OF THE LINEAR SYSTEM = 1\n"},
                                         Leaving{"Supg", 2, ""}, Leaving{"Psi", 6, ""},
                                         Leaving{"PositiveEdges", 14, "IMPOSE TRACERS AFTER ADVECTION = 0\n"}),
                         [](const auto& row) { return std::string(row.param.name); });

/// The tracer's scheme, the source option and the time step.
struct Sink {
  const char* name;
  int scheme, source_option;
  double time_step;  ///< s
};

class DyeAtASink : public testing::TestWithParam<Sink> {};

// A basin 200 m by 40 m, 5 m deep, in cells of 10 m, with walls all round, holds a dye of 1 g/L west of x = 100 and
// none east of it. A sink at (100, 20) withdraws 2 m³/s for 100 s. It takes each point's water with that point's dye,
// which changes no concentration: the dye stays within 0 and 1 g/L. Spread over the elements around its node, the
// withdrawal took the node's value from its neighbours as well, and drew the clean ones east of it below nothing:
// −0.019 g/L after 100 s at 10 s steps under the characteristics, and the dyed ones west of it above 1 g/L (beside
// the culvert of examples/polder, whose intake the sea's water of 30 g/L reaches, −0.48 g/L).
TEST_P(DyeAtASink, KeepsTheConcentrationOfTheWaterItTakes) {
  const Sink& row = GetParam();
  const FlowCase basin = dyed_basin();
  start_at_rest_with_a_dye_front(basin);
  const Outcome outcome = basin.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = {}\nDURATION = 100.\n"
      "GRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
      "ABSCISSAE OF THE SOURCES = 100.\nORDINATES OF THE SOURCES = 20.\nDISCHARGES OF THE SOURCES = -2.\n"
      "VALUES OF THE TRACERS AT THE SOURCES = 0.\nSOURCE OPTION = {}\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
      "DIFFUSION OF TRACERS = NO\nTYPE OF ADVECTION = 1 ; 5 ; {} ; 1\nGRAPHIC VARIABLES = 'U,V,H,T1'\n",
      row.time_step, row.source_option, row.scheme));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 100, 1e-6);
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const auto [low, high] = std::ranges::minmax(results.steps[step].at("DYE"));
    EXPECT_GE(low, -1e-9) << results.times[step] << " s";
    EXPECT_LE(high, 1 + 1e-9) << results.times[step] << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, DyeAtASink,
                         testing::Values(Sink{"CharacteristicsSpread", 1, 1, 10},
                                         Sink{"CharacteristicsSpread1s", 1, 1, 1},
                                         Sink{"CharacteristicsAtTheNode", 1, 2, 10}, Sink{"NSchemeSpread", 7, 1, 10},
                                         Sink{"PsiSpread", 6, 1, 10}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
