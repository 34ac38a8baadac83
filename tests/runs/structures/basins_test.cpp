// Two closed basins, 5 m and 4 m deep, on either side of a dry ridge that a structure crosses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

double ridge(double x, double) { return std::abs(x - 50.0) < 11.0 ? 10.0 : 0.0; }
double depth(double x, double y) { return ridge(x, y) > 0.0 ? 0.0 : x < 50.0 ? 5.0 : 4.0; }

/// Frictionless basins at rest, continued from Q2DPRE, with a dye that is only carried.
const std::string dyed_basins = R"(COMPUTATION CONTINUED = YES
PREVIOUS COMPUTATION FILE = 'p'
LAW OF BOTTOM FRICTION = 0
TIME STEP = 0.5
DURATION = 100.
GRAPHIC PERIOD = 200
GRAPHIC VARIABLES = 'H,T1'
NUMBER OF TRACERS = 1
NAMES OF THE TRACERS = 'DYE             G/L'
DIFFUSION OF TRACERS = NO
TYPE OF ADVECTION = 1 ; 5 ; 14 ; 1
SOLVER = 1
SOLVER ACCURACY = 1.E-12
)";

TEST(TwoBasins, StructuresBringTheLevelsTogetherAndKeepWaterAndTracer) {
  struct Case {
    const char *keywords, *file, *data;
  };
  const Case cases[] = {
      {"NUMBER OF CULVERTS = 1\nCULVERTS FILE = 'c'\n", "Q2DSIP", "#\n1\n#\n14 20 0 0 .5 .5 1 1 1 .5 0 0 0 0\n"},
      {"NUMBER OF TUBES = 1\nTUBES FILE = 't'\n", "Q2DBUS", "#\n1\n#\n14 20 .5 .5 1 1 1 1 0 1.5 0 0\n"},
      {"NUMBER OF WEIRS = 1\nTYPE OF WEIRS = 2\nWEIRS FILE = 'w'\n", "Q2DSEU",
       "#\n1 0\n#\n#\n2\n50 0 4 3 3 9 9\n50 2 4 14 14 20 20\n"}};
  for (const auto& [keywords, file, data] : cases) {
    SCOPED_TRACE(file);
    const FlowCase basins(triangulate({.nx = 10, .ny = 2, .dx = 10.0, .dy = 10.0}), ridge);
    const Field zero = [](double, double) { return 0.0; };
    basins.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                   {"VELOCITY V      M/S", zero},
                                   {"WATER DEPTH     M", depth},
                                   {"BOTTOM          M", ridge},
                                   {"DYE             G/L", [](double x, double) { return x < 50.0 ? 1.0 : 0.0; }}});
    write_file(file, data);
    const Outcome outcome = basins.run(keywords + dyed_basins);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();

    const Results results = read_results();
    const auto total = [&](const auto& step, bool dye) {
      std::vector<double> values = step.at("WATER DEPTH");
      for (std::size_t i = 0; dye && i < values.size(); ++i) values[i] *= step.at("DYE")[i];
      return basins.integral(values);
    };
    for (const bool dye : {false, true})
      EXPECT_NEAR(total(results.steps.back(), dye) / total(results.steps.front(), dye), 1.0, 1e-9) << dye;

    const std::vector<double>& h = results.last("WATER DEPTH");
    const double difference = h[11] - h[21];
    EXPECT_GT(difference, 0.0);
    EXPECT_LT(difference, 0.5);
    // Between basins of area A = 700 m², √ΔZ falls at the rate (S / A) √(2g / K).
    if (file == cases[0].file) {
      EXPECT_NEAR((1.0 - std::sqrt(difference)) / (100.0 / 700.0 * std::sqrt(9.81)), 1.0, 0.05);
    }
  }
}

/// What a weir passes between two basins, against what its law gives at the levels of the run.
double weir_between_basins(const std::string& equations, int refinement, bool dye);

/// The finite volumes as they are advised: at a time step within the Courant condition.
std::string finite_volumes(const std::string& scheme) {
  return "EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = " + scheme + "\n";
}

// The same levels of 5 m and 4 m in two basins apart, 50 m and 40 m long and 20 m wide, whose facing ends are the two
// sides of a weir of crest 4.5 m: it runs free, and its law is the only way across. The finite volumes must keep the
// water and the dye as the finite elements do. The kinetic scheme with tracers computes the fluxes of each step at the
// end of the one before, with the discharge of the weir a step old: it passes 1 % more while the levels fall. The
// finite elements take the weir's answer to the levels at the end of the step, whatever the solver: while the levels
// fall it passes less than the law at the levels of the run, by a share of the order of the step, which halves with it.
TEST(TwoBasins, BoundaryWeirPassesWhatItsLawSaysAndTheDyeWithIt) {
  struct Case {
    std::string equations;
    double tolerance;  ///< of the volume passed against the law
  };
  for (const auto& [equations, tolerance] : {Case{finite_volumes("1"), 0.02}, Case{finite_volumes("2"), 0.02}}) {
    SCOPED_TRACE(equations);
    EXPECT_NEAR(weir_between_basins(equations, 1, true), 1.0, tolerance);
  }
  for (const std::string solver : {"SOLVER = 1\n", "SOLVER = 7\n"}) {
    SCOPED_TRACE(solver);
    const double at_half = 1.0 - weir_between_basins(solver, 1, true);
    const double at_quarter = 1.0 - weir_between_basins(solver + "TIME STEP = 0.25\n", 1, true);
    EXPECT_GT(at_half, 0.0);
    EXPECT_LT(at_half, 0.02);
    EXPECT_NEAR(at_quarter / at_half, 0.5, 0.05);
  }
}

// The finite volumes see the weir through the state beyond each side, which every scheme builds so that its flux passes
// the imposed discharge. What is left of the shortfall, 0.5 % with cells of 10 m, is of the size of a cell: it halves
// with the cells.
TEST(TwoBasins, BoundaryWeirUnderFiniteVolumesMeetsItsLawAsTheCellsShrink) {
  for (const std::string scheme : {"1", "5"}) {
    SCOPED_TRACE(scheme);
    double shortfall = 0.0;
    for (const int refinement : {1, 2, 4}) {
      const double next =
          std::abs(1.0 - weir_between_basins(finite_volumes(scheme) + "NUMBER OF TRACERS = 0\n", refinement, false));
      if (refinement > 1) {
        EXPECT_LT(next, 0.6 * shortfall) << refinement;
      } else {
        EXPECT_LT(next, 0.01);
      }
      shortfall = next;
    }
    EXPECT_LT(shortfall, 0.02);
  }
}

/// The cells are squares of 10 m / `refinement`, and the gap between the basins is one cell wide.
double weir_between_basins(const std::string& equations, int refinement, bool dye) {
  const double cell = 10.0 / refinement;
  const int nx = 10 * refinement, ny = 2 * refinement, gap = 5 * refinement;
  const Field zero = [](double, double) { return 0.0; };
  const auto west = [&](double x) { return x < 50.0 + 0.5 * cell; };
  const FlowCase basins(triangulate({.nx = nx, .ny = ny, .dx = cell, .dy = cell, .island = CellBlock{gap, 0, 1, ny}}),
                        zero);
  basins.write_fields("Q2DPRE", {{"VELOCITY U      M/S", zero},
                                 {"VELOCITY V      M/S", zero},
                                 {"WATER DEPTH     M", [&](double x, double) { return west(x) ? 5.0 : 4.0; }},
                                 {"BOTTOM          M", zero},
                                 {"DYE             G/L", [&](double x, double) { return west(x) ? 1.0 : 0.0; }}});
  // The points of side A run north along x = 50 m, which puts their partners of side B on their right.
  const auto side_point = [&](int row, int side_b) { return gap + 1 + side_b + row * (nx + 1); };
  std::string side_a, side_b;
  for (int row = 0; row <= ny; ++row) {
    side_a += std::to_string(side_point(row, 0)) + " ";
    side_b += std::to_string(side_point(row, 1)) + " ";
  }
  const std::string count = std::to_string(ny + 1);
  write_file("Q2DSEU", "#\n1 0\n#\n#\n" + count + "\n#\n" + side_a + "\n#\n" + side_b + "\n#\n" + count + "*4.5\n#\n" +
                           count + "*0.4\n");
  const Outcome outcome = basins.run("NUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\nWEIRS FILE = 'w'\n" + dyed_basins +
                                     "DURATION = 20.\nGRAPHIC PERIOD = 1\n" + equations);
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  if (!outcome.correct()) return 0.0;

  const Results results = read_results();
  const auto content = [&](std::size_t step, bool dyed, bool western) {
    std::vector<double> values = results.steps[step].at("WATER DEPTH");
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] *= (west(results.x[i]) == western ? 1.0 : 0.0) * (dyed ? results.steps[step].at("DYE")[i] : 1.0);
    return basins.integral(values);
  };
  // q = μ √(2g) (Z − Zc)^1.5 at each point of side A, integrated along its 20 m.
  const auto weir_discharge = [&](std::size_t step) {
    double discharge = 0.0;
    for (int row = 0; row <= ny; ++row) {
      const double head = std::max(results.steps[step].at("WATER DEPTH")[side_point(row, 0) - 1] - 4.5, 0.0);
      discharge += (row == 0 || row == ny ? 0.5 : 1.0) * cell * 0.4 * std::sqrt(2.0 * 9.81) * head * std::sqrt(head);
    }
    return discharge;
  };
  double passed = 0.0;
  for (std::size_t step = 1; step < results.steps.size(); ++step)
    passed += 0.5 * (weir_discharge(step - 1) + weir_discharge(step)) * (results.times[step] - results.times[step - 1]);

  const std::size_t last = results.steps.size() - 1;
  EXPECT_NEAR(results.times[last], 20.0, 1e-9);
  const double gained = content(last, false, false) - content(0, false, false);
  EXPECT_GT(gained, 150.0);
  EXPECT_NEAR(content(0, false, true) - content(last, false, true), gained, 1e-9 * gained);
  if (dye) {
    EXPECT_NEAR(content(last, true, false), gained, 1e-9 * gained);
    EXPECT_NEAR(content(0, true, true) - content(last, true, true), gained, 1e-9 * gained);
  }
  return gained / passed;
}

}  // namespace
}  // namespace quirval::test
