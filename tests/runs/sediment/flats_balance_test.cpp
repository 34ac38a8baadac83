// A tide that floods and bares a beach carries sand in suspension, and the balance of the sand closes whatever the
// treatment of the flats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double initial_load = 1e-3;  ///< volume share of the sand in the water at the start

/// A beach 200 m by 60 m on a slope of 1 in 50, jittered and cut at random, its sea at x = 0 and walls elsewhere.
class TidalBeach : public FlowCase {
 public:
  TidalBeach()
      : FlowCase(
            triangulate(
                {.nx = 20, .ny = 6, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
            [](double x, double) { return -2.0 + x / 50; },
            [](double x, double) { return x == 0 ? level_codes : wall_codes; }) {
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  /// A tide of 1 m about 0 with a period of 20 minutes, from low water, for one period: the water's edge runs from 50 m
  /// to 150 m up the beach and back. Sand of 0.2 mm that settles at 1 mm/s and is eroded where the current is strong.
  Outcome run_tide(const std::string& flow, const std::string& sediment) const {
    std::string levels = "T SL(1)\ns m\n";
    for (int time = 0; time <= 1260; time += 20)
      levels += compose("{} {F10.6}\n", time, -std::cos(2 * std::numbers::pi * time / 1200));
    write_file("Q2DIMP", levels);
    write_file("DNRCAS",
               compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                       "GRAPHIC VARIABLES = 'CS1'\nGRAIN DIAMETERS = 2.E-4\nSETTLING VELOCITIES = 0.001\n"
                       "SUSPENSION = YES\nBEDLOAD = NO\nINITIAL CONCENTRATIONS = {}\nMASS BALANCE = YES\n{}\n",
                       initial_load, sediment));
    return run(
        "TIME STEP = 2.\nDURATION = 1200.\nGRAPHIC PERIOD = 150\nLISTING PERIOD = 1\nGRAPHIC VARIABLES = 'H'\n"
        "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = -1.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
        "PRESCRIBED ELEVATIONS = 0.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nMASS BALANCE = YES\n"
        "COUPLING WITH = 'DUNARIS'\n" +
        flow);
  }
};

/// The number that follows each occurrence of `text` in the listing.
std::vector<double> values_after(const Outcome& outcome, const std::string& text) {
  std::vector<double> values;
  for (std::size_t at = outcome.listing.find(text); at != std::string::npos;
       at = outcome.listing.find(text, at + text.size()))
    values.push_back(std::stod(outcome.listing.substr(at + text.size(), 40)));
  return values;
}

struct FlatsRow {
  const char* name;
  std::string flow, sediment;
  double bound;  ///< of each step's error and of the whole run's loss, over the sand in suspension at the end
};

class SuspensionOverTidalFlats : public testing::TestWithParam<FlatsRow> {};

// The sand is counted in the water that the flow holds: at the start, 1e-3 of the water's volume; at the end, ∫ h C of
// the results. The edge schemes carry it in that water, through the discharges with which the flow's treatment of the
// flats moved it, so that nothing is lost but what the diffusion's solve leaves: the default accuracy of 1e-12 leaves
// some 1e-8 of the sand over the tide, an accuracy of 1e-16 round-off. The balance counted the load in a depth raised
// to the threshold at dry points (its first step lost 0.09 m³ of the 0.38 left at the end), and the sand moved in the
// water's depths so raised and, beside masked dry elements, through discharges of its own: 0.015 m³ more over the
// tide, 0.036 with the depths alone mended.
TEST_P(SuspensionOverTidalFlats, KeepsTheBalanceOfItsSand) {
  const FlatsRow& row = GetParam();
  const TidalBeach beach;
  const Outcome outcome = beach.run_tide(row.flow, row.sediment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results flow = read_results();
  const Results sand = read_results("DNRRES");
  ASSERT_EQ(flow.times.back(), 1200);
  ASSERT_EQ(sand.times.back(), 1200);
  // The listing gives seven figures.
  const double water = beach.integral(flow.steps.front().at("WATER DEPTH"));
  EXPECT_NEAR(outcome.value_after("INITIAL QUANTITY IN SUSPENSION FOR CLASS  1 :"), initial_load * water,
              1e-6 * initial_load * water);
  std::vector<double> load = flow.last("WATER DEPTH");
  for (std::size_t point = 0; point < load.size(); ++point) load[point] *= sand.last("CONC VOL CL1")[point];
  const double held = beach.integral(load);
  EXPECT_NEAR(outcome.value_after("FINAL QUANTITY                     :"), held, 1e-6 * held);

  const std::vector<double> errors = values_after(outcome, "ERROR ON VOLUME             :");
  ASSERT_EQ(errors.size(), 600U);
  for (std::size_t step = 0; step < errors.size(); ++step)
    ASSERT_LT(std::abs(errors[step]), row.bound * held) << "step " << step + 1;
  EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST                :")), row.bound * held);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SuspensionOverTidalFlats,
    testing::Values(FlatsRow{"Masked", "TIDAL FLATS OPTION = 2", "", 1e-7},
                    FlatsRow{"MaskedSolvedTight", "TIDAL FLATS OPTION = 2", "SUSPENSION ACCURACY = 1.E-16", 1e-12},
                    FlatsRow{"MaskedPositiveN", "TIDAL FLATS OPTION = 2", "ADVECTION SCHEME = 14", 1e-7},
                    FlatsRow{"MaskedCoupled", "TIDAL FLATS OPTION = 2\nTREATMENT OF THE LINEAR SYSTEM = 1", "", 1e-7},
                    FlatsRow{"CorrectedGradient", "TIDAL FLATS OPTION = 1", "", 1e-7},
                    FlatsRow{"Porosity", "TIDAL FLATS OPTION = 3", "", 1e-7}),
    [](const testing::TestParamInfo<FlatsRow>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
