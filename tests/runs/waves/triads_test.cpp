// A sea in shallow water with nothing but the triad interactions: they move energy between frequencies, and the
// total must stay what it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

struct TriadSea {
  const char* name;
  std::string keywords;
  // Still-water depth: the bottom lies at minus this value and the run starts from zero elevation.
  // A case that leaves it out gets 3 m.
  double depth = 3.0;  ///< m
};

class Triads : public testing::TestWithParam<TriadSea> {};

TEST_P(Triads, KeepTheEnergyOfTheSea) {
  const FlowCase flow(triangulate({.nx = 1, .ny = 1, .dx = 100, .dy = 100}),
                      [](double, double) { return -GetParam().depth; });
  // The waves run on the same mesh as the flow. This copy throws if ODKGEO already exists, so the
  // case must start without one.
  std::filesystem::copy("Q2DGEO", "ODKGEO");
  std::string lines;
  // Points count from 0 in the mesh but from 1 in the file, hence point + 1; the last column
  // numbers the boundary points from 1 in the order of the list.
  for (int number = 0; const int point : boundary_points(flow.triangulation()))
    lines += compose("2 2 2 0 0 0 0 2 0 0 0 {} {}\n", point + 1, ++number);
  write_file("ODKCLI", lines);
  // 180 steps of 10 s make 1800 s, and the flow below must keep the same step and count. A
  // printout each 6 steps gives a record a minute. The keywords of the case come last, so each
  // must end its own lines.
  write_file("ODKCAS",
             "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nWAVE TIME STEP = 10.\n"
             "NUMBER OF WAVE STEPS = 180\nGRAPHIC PRINTOUT PERIOD = 6\nGRAPHIC VARIABLES = 'HM0,FM01'\n"
             "INITIAL SPECTRUM TYPE = 6\nINITIAL HM0 = 0.6\nINITIAL PEAK FREQUENCY = 0.1\nPROPAGATION = NO\n"
             "SOURCE TERMS = YES\n" +
                 GetParam().keywords);
  const Outcome outcome = flow.run(
      "TIME STEP = 10.\nNUMBER OF TIME STEPS = 180\nINITIAL CONDITIONS = 'ZERO ELEVATION'\n"
      "PROPAGATION = NO\nADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\n"
      "WAVE COUPLING PERIOD = 1\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results waves = read_results("ODKRES");
  ASSERT_EQ(waves.times.back(), 1800.0);
  // With no propagation over a flat bottom, point 0 stands for the whole sea.
  const double start = waves.steps[0].at("WAVE HEIGHT HM0")[0];
  EXPECT_NEAR(start, 0.6, 0.01);
  for (std::size_t step = 1; step < waves.steps.size(); ++step) {
    // Energy goes as the square of the height, so 2 % of energy allows about 1 % of height: from
    // 0.6 m, roughly 0.594 to 0.606 m. Dividing by the computed start keeps the error of the
    // initial spectrum out.
    const double energy = std::pow(waves.steps[step].at("WAVE HEIGHT HM0")[0] / start, 2);
    EXPECT_NEAR(energy, 1.0, 0.02) << "at " << waves.times[step] << " s";
  }
  // The triads do act: energy goes to the harmonics.
  EXPECT_GT(waves.steps.back().at("MEAN FREQ FM01")[0], 1.05 * waves.steps[0].at("MEAN FREQ FM01")[0]);
}

INSTANTIATE_TEST_SUITE_P(Options, Triads,
                         testing::Values(TriadSea{"Lumped", "TRIAD OPTION = 1\n"},
                                         TriadSea{"Pairs", "TRIAD OPTION = 2\nNPLAN = 12\n"},
                                         TriadSea{"PairsShallower", "TRIAD OPTION = 2\nNPLAN = 12\n", 1.5},
                                         TriadSea{"PairsDeeper", "TRIAD OPTION = 2\nNPLAN = 12\n", 6.0}),
                         [](const auto& sea) { return std::string(sea.param.name); });

}  // namespace
}  // namespace quirval::test
