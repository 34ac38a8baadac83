// Two closed basins, 5 m and 4 m deep, on either side of a dry ridge that a structure crosses.
#include <gtest/gtest.h>

#include <cmath>

#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

double ridge(double x, double) { return std::abs(x - 50.0) < 11.0 ? 10.0 : 0.0; }
double depth(double x, double y) { return ridge(x, y) > 0.0 ? 0.0 : x < 50.0 ? 5.0 : 4.0; }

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
    const Outcome outcome = basins.run(std::string(keywords) + R"(COMPUTATION CONTINUED = YES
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
)");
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

}  // namespace
}  // namespace quirval::test
