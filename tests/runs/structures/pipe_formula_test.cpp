// Two closed basins, 200 m by 100 m each, 3 m and 1 m deep, joined between their centres by a conduit that runs full:
// what it carries against the pipe formula Q = S √(2g ΔH / (K_in + K_out + K_line)).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double gravity = 9.81;

/// The basins lie on either side of a gap of one cell at x from 200 m to 210 m.
bool western(double x) { return x < 205.0; }

struct Basins {
  int west_centre = 0, east_centre = 0;       ///< points, numbered from 1
  double discharge = 0.0;                     ///< the last one listed, m³/s
  double west_level = 0.0, east_level = 0.0;  ///< means over each basin at the end, m
  double west_loss = 0.0;                     ///< volume that left the western basin, m³
};

/// The conduit's line, from `data` with the two centre points prefixed, runs 200 s of 2 s steps.
Basins run_basins(const std::string& keywords, const std::string& file, const std::string& data) {
  const Field zero = [](double, double) { return 0.0; };
  const FlowCase basins(triangulate({.nx = 41,
                                     .ny = 10,
                                     .dx = 10.0,
                                     .dy = 10.0,
                                     .jitter = 0.2,
                                     .island = CellBlock{20, 0, 1, 10},
                                     .random_diagonals = true}),
                        zero);
  const Triangulation& mesh = basins.triangulation();
  Basins result;
  const auto nearest = [&](double x, double y) {
    int best = 0;
    for (int i = 1; i < std::ssize(mesh.x); ++i)
      if (std::hypot(mesh.x[i] - x, mesh.y[i] - y) < std::hypot(mesh.x[best] - x, mesh.y[best] - y)) best = i;
    return best + 1;
  };
  result.west_centre = nearest(100.0, 50.0);
  result.east_centre = nearest(310.0, 50.0);
  basins.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                 {"VELOCITY V      M/S", zero},
                                 {"WATER DEPTH     M", [](double x, double) { return western(x) ? 3.0 : 1.0; }},
                                 {"BOTTOM          M", zero}});
  write_file(file, "#\n0.2\n#\n" + std::to_string(result.west_centre) + " " + std::to_string(result.east_centre) + " " +
                       data + "\n");
  const Outcome outcome = basins.run(keywords + R"(COMPUTATION CONTINUED = YES
PREVIOUS COMPUTATION FILE = 'p'
LAW OF BOTTOM FRICTION = 3
FRICTION COEFFICIENT = 40.
TIME STEP = 2.
DURATION = 200.
GRAPHIC PERIOD = 100
LISTING PRINTOUT PERIOD = 100
GRAPHIC VARIABLES = 'H'
)");
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  if (!outcome.correct()) return result;
  result.discharge = outcome.value_after("DISCHARGE OF");

  const Results results = read_results();
  const auto basin = [&](std::size_t step, bool west) {
    std::vector<double> depth = results.steps[step].at("WATER DEPTH"), inside(depth.size());
    for (std::size_t i = 0; i < depth.size(); ++i) {
      inside[i] = western(results.x[i]) == west ? 1.0 : 0.0;
      depth[i] *= inside[i];
    }
    return std::pair{basins.integral(depth), basins.integral(inside)};
  };
  const auto [west_volume, west_area] = basin(results.steps.size() - 1, true);
  const auto [east_volume, east_area] = basin(results.steps.size() - 1, false);
  result.west_level = west_volume / west_area;
  result.east_level = east_volume / east_area;
  result.west_loss = basin(0, true).first - west_volume;
  EXPECT_NEAR(result.west_loss, east_volume - basin(0, false).first, 1e-8 * result.west_loss);
  return result;
}

// A full conduit loses its inlet's, its line's and its outlet's heads, whether the tube's inlet is covered or not; with
// its outlet above the water below, the head runs to the outlet's centre: for a tube half its height above its invert,
// for a culvert, which has no height, its own level. A larger outlet loss carries less.
TEST(ConduitBetweenBasins, RunsFullAsThePipeFormulaSays) {
  struct Case {
    std::string name;
    std::string keywords, file, data;
    double section;  ///< m²
    double losses;   ///< K_in + K_out + K_line
    double centre;   ///< of the outlet, m: the head runs to it when it stands above the water
    double tolerance;
  };
  const std::string tube = "NUMBER OF TUBES = 1\nTUBES FILE = 't'\n",
                    culvert = "NUMBER OF CULVERTS = 1\nCULVERTS FILE = 'c'\n";
  const Case cases[] = {
      {"drowned tube, outlet loss 1", tube, "Q2DBUS", ".5 .5 1 1 1 1 0 0 0 0", 1.0, 1.5, -1e9, 0.03},
      {"drowned tube, outlet loss 3", tube, "Q2DBUS", ".5 .5 3 3 1 1 0 0 0 0", 1.0, 3.5, -1e9, 0.03},
      {"drowned culvert, outlet loss 1", culvert, "Q2DSIP", "0 0 .5 .5 1 1 1 0 0 0 0 0", 1.0, 1.5, -1e9, 0.03},
      {"drowned culvert, outlet loss 3", culvert, "Q2DSIP", "0 0 .5 .5 3 3 1 0 0 0 0 0", 1.0, 3.5, -1e9, 0.03},
      {"free tube, invert 1.5 m", tube, "Q2DBUS", ".5 .5 1 1 1 1 0 0 0 1.5", 1.0, 1.5, 2.0, 0.05},
      {"free culvert, axis 2 m", culvert, "Q2DSIP", "0 0 .5 .5 1 1 1 0 0 2 0 0", 1.0, 1.5, 2.0, 0.05},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const Basins basins = run_basins(row.keywords, row.file, row.data);
    const double head = basins.west_level - std::max(basins.east_level, row.centre);
    const double formula = row.section * std::sqrt(2.0 * gravity * head / row.losses);
    EXPECT_NEAR(basins.discharge / formula, 1.0, row.tolerance) << basins.discharge << " against " << formula;
    // The discharge listed is the one that moved the water: it falls by little in 200 s.
    EXPECT_NEAR(basins.west_loss / (200.0 * basins.discharge), 1.0, 0.1);
  }
}

}  // namespace
}  // namespace quirval::test
