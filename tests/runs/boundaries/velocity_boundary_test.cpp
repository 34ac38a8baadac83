// A boundary whose velocity is prescribed takes the velocity that a profile can give it, and the run stops, saying why,
// where its profile only shapes a discharge and nothing else gives it one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

constexpr BoundaryCodes velocity_codes{4, 6, 6, 5};

struct VelocityRow {
  const char* name;
  int profile;
  double prescribed;  ///< `PRESCRIBED VELOCITIES` of the inlet, m/s
  double in_file;     ///< the inlet's u in the boundary-conditions file, m/s
  bool stops;
  double least_inflow, most_inflow;  ///< m³/s, at the end of a run that does not stop
};

class VelocityBoundary : public testing::TestWithParam<VelocityRow> {};

/// Gives the points of the velocity boundary the velocity `u` in the boundary-conditions file.
void set_file_velocity(double u) {
  std::ifstream in("Q2DCLI");
  std::string lines;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> columns;
    for (std::string field; fields >> field;) columns.push_back(field);
    if (columns.size() > 4 && columns[1] == "6") columns[4] = compose("{F6.3}", u);
    for (const std::string& column : columns) lines += column + " ";
    lines += "\n";
  }
  in.close();
  write_file("Q2DCLI", lines);
}

// A channel 400 m by 40 m, 1 m of still water, a velocity inlet (4 6 6) at x = 0 and a level of 1 m at x = 400. With
// profiles 4 or 5 the inlet kept the zero velocity of the boundary-conditions file and the run ended correctly with
// nothing let in, although 0.5 m/s was prescribed. Profile 1 lets in 0.5 m/s over 40 m of a depth that rises from
// 1 m: about 20 m³/s and more.
TEST_P(VelocityBoundary, TakesTheVelocityThatItsProfileCanGiveOrStops) {
  const VelocityRow& row = GetParam();
  const FlowCase channel(
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return 0.0; },
      [](double x, double) { return x == 0     ? velocity_codes
                                    : x == 400 ? level_codes
                                               : wall_codes; });
  set_file_velocity(row.in_file);
  const Outcome outcome = channel.run(
      compose("INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = 200.\n"
              "GRAPHIC PERIOD = 50\nLISTING PERIOD = 10\nMASS BALANCE = YES\nPRESCRIBED ELEVATIONS = 1. ; 0.\n"
              "PRESCRIBED VELOCITIES = 0. ; {F5.2}\nVELOCITY PROFILES = 1 ; {}\n"
              "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
              row.prescribed, row.profile));
  if (row.stops) {
    EXPECT_NE(outcome.status, 0);
    EXPECT_TRUE(outcome.says(
        compose("THE VELOCITY OF BOUNDARY NUMBER      2 IS PRESCRIBED WITH VELOCITY PROFILE {}", row.profile)))
        << outcome.tail();
    EXPECT_TRUE(outcome.says("VELOCITY PROFILES = 1, 2 OR 3")) << outcome.tail();
    return;
  }
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const double inflow = outcome.value_after("FLUX BOUNDARY    2:");
  EXPECT_GE(inflow, row.least_inflow);
  EXPECT_LE(inflow, row.most_inflow);
}

INSTANTIATE_TEST_SUITE_P(Rows, VelocityBoundary,
                         testing::Values(VelocityRow{"Normal", 1, 0.5, 0.0, false, 19.0, 30.0},
                                         VelocityRow{"RootOfDepthNothingElse", 4, 0.5, 0.0, true, 0, 0},
                                         VelocityRow{"RootOfVirtualDepthNothingElse", 5, 0.5, 0.0, true, 0, 0},
                                         VelocityRow{"RootOfDepthFromTheFile", 4, 0.5, 0.5, false, 19.0, 30.0},
                                         VelocityRow{"RootOfDepthNoneAsked", 4, 0.0, 0.0, false, -1e-9, 1e-9},
                                         VelocityRow{"ComponentsFromTheFile", 2, 0.0, 0.5, false, 19.0, 30.0}),
                         [](const testing::TestParamInfo<VelocityRow>& case_info) {
                           return std::string(case_info.param.name);
                         });

}  // namespace
}  // namespace quirval::test
