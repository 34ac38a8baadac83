// Friction by zones: each line of the per-point zone file puts its zone at the point it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// Writes a friction zone for each point of a small basin, runs one time step and reads the
// friction coefficient back at the points. The two tests differ in how a line of the zone file is
// tied to a point: by the number in its first column, or by its place in the file when that column
// is all zeros. Point numbers count from 1 in the file and from 0 in the vectors, hence the `point
// - 1` in the line writers.
double flat(double, double) { return -2.0; }

/// A basin of 10 by 4 cells, its points in a scrambled order, and zones 1 (Strickler 30) west of x = 5 and 2
/// (Strickler 60) east of it, written by `line` for the points in the order the file lists them.
Outcome run_with_zones(const FlowCase& basin, const std::vector<int>& order,
                       const std::function<std::string(int point)>& line) {
  // Both files are rewritten at each call, before the run, so that one basin can serve several
  // runs with different lines.
  std::string file;
  for (const int point : order) file += line(point);
  write_file("Q2DFO1", file);
  write_file("Q2DCOF", "1 STRICKLER 30.\n2 STRICKLER 60.\nEND\n");
  return basin.run(
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nFRICTION DATA = YES\nFRICTION DATA FILE = 'Z'\n"
      "FORMATTED DATA FILE 1 = 'N'\nTIME STEP = 1.\nNUMBER OF TIME STEPS = 1\nGRAPHIC VARIABLES = 'H,W'\n"
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n");
}

TEST(FrictionZones, GoToThePointsThatTheirLinesNameInAnyOrder) {
  const FlowCase basin(triangulate({.nx = 10, .ny = 4, .jitter = 0.2, .shuffle = true}), flat);
  const std::vector<double>& x = basin.triangulation().x;
  const int points = static_cast<int>(x.size());
  std::vector<int> backwards;
  for (int point = points; point >= 1; --point) backwards.push_back(point);
  const auto zone_line = [&](int point) { return compose("{} {}\n", point, x[point - 1] < 5.0 ? 1 : 2); };

  const Outcome outcome = run_with_zones(basin, backwards, zone_line);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  const std::vector<double>& friction = results.last("BOTTOM FRICTION");
  // The steering's general coefficient of 40 is neither zone's, so a point left without its zone
  // fails too.
  for (int point = 0; point < points; ++point) EXPECT_EQ(friction[point], x[point] < 5.0 ? 30.0 : 60.0) << point + 1;

  struct Fault {
    std::function<std::string(int)> line;
    std::string message;
  };
  for (const auto& [line, message] :
       {Fault{[&](int point) { return point == 1 ? zone_line(point) : compose("0 {}\n", x[point - 1] < 5.0 ? 1 : 2); },
              "LINE 1: POINT 0 IS NOT A POINT OF THE MESH"},
        Fault{[&](int point) { return point == points - 1 ? compose("{} 1\n", points) : zone_line(point); },
              compose("LINE 2: POINT {} IS ALREADY GIVEN BY AN EARLIER LINE", points)}}) {
    const Outcome refused = run_with_zones(basin, backwards, line);
    EXPECT_EQ(refused.status, 2) << message;
    EXPECT_TRUE(refused.says(message)) << refused.tail();
  }
}

TEST(FrictionZones, AFirstColumnOfZerosGivesThePointsInTheirOrder) {
  const FlowCase basin(triangulate({.nx = 10, .ny = 4, .jitter = 0.2, .shuffle = true}), flat);
  const std::vector<double>& x = basin.triangulation().x;
  const int points = static_cast<int>(x.size());
  std::vector<int> in_order;
  for (int point = 1; point <= points; ++point) in_order.push_back(point);
  // With no number to go by, `in_order` must list the points from 1 upwards.
  const Outcome outcome =
      run_with_zones(basin, in_order, [&](int point) { return compose("0 {}\n", x[point - 1] < 5.0 ? 1 : 2); });
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  const std::vector<double>& friction = results.last("BOTTOM FRICTION");
  for (int point = 0; point < points; ++point) EXPECT_EQ(friction[point], x[point] < 5.0 ? 30.0 : 60.0) << point + 1;
}

}  // namespace
}  // namespace quirval::test
