// A basin much shorter than the tidal wave rises and falls with its mouth.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/numerics/constants.h"
#include "support/cases/flow_case.h"
#include "support/tpxo_files.h"

namespace quirval::test {
namespace {

/// S2 has an amplitude of 0.5 m and a lag of 60°, so the start at 2 h is at high water.
constexpr const char* basin = R"(
TIME STEP = 60.
DURATION = 43200.
GRAPHIC PERIOD = 30
LISTING PERIOD = 720
GRAPHIC VARIABLES = 'S'
INITIAL CONDITIONS = 'CONSTANT ELEVATION'
INITIAL ELEVATION = 0.5
LAW OF BOTTOM FRICTION = 3
FRICTION COEFFICIENT = 40.
SOLVER ACCURACY = 1.E-12
DATE OF TIME ZERO = 2012 ; 5 ; 17
HOUR OF TIME ZERO = 2 ; 0 ; 0
TIDAL BOUNDARY OPTION = 1
GEOGRAPHIC SYSTEM = 5
LATITUDE OF THE ORIGIN = 47.
LONGITUDE OF THE ORIGIN = -6.
)";

TEST(TidalBasin, TheHeadFollowsTheTideOfEachDatabase) {
  const FlowCase flow(
      triangulate({.nx = 10, .ny = 2, .dx = 200, .dy = 200}), [](double, double) { return -10.0; },
      [](double x, double) { return x == 0 ? level_codes : wall_codes; });
  const TpxoDatabase tpxo{{{"s2", uniform_wave(0.5, 60)}}};
  write_file("Q2DBB1", tpxo_elevations(tpxo));
  write_file("Q2DBB2", tpxo_transports(tpxo));
  std::string legos = "1\n1 24\n24 1 points\nS2\n";
  for (int point = 0; point < 24; ++point) legos += "-6 47 0.5 60 0 0 0 0\n";
  write_file("Q2DHAR", legos);

  for (const char* database :
       {"TIDAL DATA BASE = 2\nBINARY DATABASE 1 FOR TIDE = 'Q2DBB1'\nBINARY DATABASE 2 FOR TIDE = 'Q2DBB2'",
        "TIDAL DATA BASE = 3\nHARMONIC CONSTANTS FILE = 'Q2DHAR'"}) {
    SCOPED_TRACE(database);
    const Outcome outcome = flow.run(std::string(basin) + database);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results();
    ASSERT_EQ(results.times.size(), 25u);
    for (std::size_t step = 0; step < results.times.size(); ++step) {
      const double hours = 2 + results.times[step] / 3600;
      EXPECT_NEAR(results.steps[step].at("FREE SURFACE").back(), 0.5 * std::cos((30 * hours - 60) * radians_per_degree),
                  0.01);
    }
  }
}

}  // namespace
}  // namespace quirval::test
