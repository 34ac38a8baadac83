// A basin closed by a weir of type 1, filled and emptied over its crest by the tide outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double coefficient = 0.4, period = 7200;

struct Row {
  const char* name;
  double time_step;
  const char* keywords;
  bool holds_crest = true;                                    ///< whether the basin stays above the crest at this step
  double crest = 2, head = 0.5, mean = 1.5, amplitude = 1.5;  ///< m: the basin's head over the crest; the tide
  bool two_weirs = false;   ///< whether the crest is two weirs, the second 0.3 m higher over its last points
  int edge_iterations = 0;  ///< when positive, the limit of the positive depths' sweeps and passes
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class FreeWeirUnderATide : public testing::TestWithParam<Row> {};

// A basin of 200 m by 100 m, 0.5 m over the crest at 2 m, behind a weir across a channel whose far end follows a tide
// of 1.5 ± 1.5 m over two periods of 2 h. The crest turns free with the water going in, drowned, free with the water
// going out, and dry on the ebb, where the basin keeps its water at the crest's level. The basin holds a dye of 1 and
// the tide brings water of 0. Over every change of law the volume closes to the rounding, the dye stays within what
// came in, and the basin never falls below the crest, which no law of the weir can drain it through. Where the crest
// stands 5 cm over the bed and the channel beyond holds 2 cm, the basin drains to the crest over a side that runs dry.
TEST_P(FreeWeirUnderATide, KeepsItsWaterAndItsDyeAsTheLawTurns) {
  const Row& row = GetParam();
  const FlowCase channel(
      triangulate({.nx = 21,
                   .ny = 5,
                   .dx = 20,
                   .dy = 20,
                   .jitter = 0.2,
                   .shuffle = true,
                   .island = CellBlock{10, 0, 1, 5},
                   .random_diagonals = true}),
      [](double, double) { return 0.0; }, [](double x, double) { return x == 420 ? level_codes : wall_codes; });
  const auto basin = [](double x) { return x < 201; };
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M",
                         [&](double x, double) { return basin(x) ? row.crest + row.head : row.mean + row.amplitude; }},
                        {"BOTTOM          M", [](double, double) { return 0.0; }},
                        {"DYE             G/L", [&](double x, double) { return basin(x) ? 1.0 : 0.0; }}});
  const Triangulation& mesh = channel.triangulation();
  std::vector<int> side_a, side_b;
  for (int k = 0; k < std::ssize(mesh.x); ++k) {
    if (std::abs(mesh.x[k] - 200) < 1e-9) side_a.push_back(k);
    if (std::abs(mesh.x[k] - 220) < 1e-9) side_b.push_back(k);
  }
  for (std::vector<int>* side : {&side_a, &side_b}) std::ranges::sort(*side, {}, [&](int k) { return mesh.y[k]; });
  std::string listed_a, listed_b;
  for (std::size_t i = 0; i < side_a.size(); ++i) {
    listed_a += std::to_string(side_a[i] + 1) + " ";
    listed_b += std::to_string(side_b[i] + 1) + " ";
  }
  if (row.two_weirs) {
    std::string a1, b1, a2, b2;
    for (std::size_t i = 0; i < side_a.size(); ++i) {
      (i < 3 ? a1 : a2) += std::to_string(side_a[i] + 1) + " ";
      (i < 3 ? b1 : b2) += std::to_string(side_b[i] + 1) + " ";
    }
    const std::size_t n2 = side_a.size() - 3;
    write_file("Q2DSEU",
               compose("#\n2 1\n#\n#\n3\n#\n{}\n#\n{}\n#\n3*{}\n#\n3*{}\n#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n",
                       a1, b1, row.crest, coefficient, n2, a2, b2, n2, row.crest + 0.3, n2, coefficient));
  } else
    write_file("Q2DSEU", compose("#\n1 1\n#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n", side_a.size(), listed_a,
                                 listed_b, side_a.size(), row.crest, side_a.size(), coefficient));
  constexpr double duration = 2 * period;
  std::string tide = "T SL(1)\ns m\n";
  for (int j = 0; j <= 400; ++j)
    tide += compose("{} {}\n", j * duration / 400, row.mean + row.amplitude * std::cos(2 * std::numbers::pi * j / 200));
  write_file("Q2DIMP", tide);
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = {}\nTYPE OF WEIRS = 1\n"
              "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
              "LIQUID BOUNDARIES FILE = 'Q2DIMP'\nPRESCRIBED ELEVATIONS = 0.\nTIME STEP = {}\nDURATION = {}\n"
              "MASS BALANCE = YES\nGRAPHIC PERIOD = 1\nNUMBER OF TRACERS = 1\n"
              "NAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 0.\n"
              "GRAPHIC VARIABLES = 'U,V,S,H,T1'\nMAXIMUM ITERATIONS = 1000\n",
              row.two_weirs ? 2 : 1, row.time_step, duration) +
      row.keywords +
      (row.edge_iterations > 0 ? compose("MAXIMUM ITERATIONS OF EDGE SCHEMES = {}\n", row.edge_iterations) : ""));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  if (row.edge_iterations > 0) {
    // Passes too few to balance the pairs: each step that makes water says how much, the very error of its balance.
    int told = 0;
    double made = 0, volume = 0;
    std::istringstream listing(outcome.listing);
    for (std::string line; std::getline(listing, line);) {
      const auto number = [&] { return std::stod(line.substr(line.rfind(':') + 1)); };
      if (line.find("WEIR PAIRS NOT BALANCED") != std::string::npos) made += number(), ++told;
      if (line.find("VOLUME IN THE DOMAIN") != std::string::npos) volume = std::stod(line.substr(line.find(':') + 1));
      if (line.find("RELATIVE ERROR IN VOLUME AT T") != std::string::npos) {
        EXPECT_NEAR(std::abs(number()) * volume, made, 1e-6 * volume) << line;
        made = 0;
      }
    }
    EXPECT_GT(told, 0);
    return;
  }
  EXPECT_FALSE(outcome.says("WEIR PAIRS NOT BALANCED"));
  EXPECT_NEAR(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:"), 0, 1e-12);
  const Results results = read_results();
  double lowest = row.crest + 1, least_dye = 1, most_dye = 0, least_in_basin = 1;
  for (const auto& step : results.steps) {
    const std::vector<double>& depth = step.at("WATER DEPTH");
    const std::vector<double>& dye = step.at("DYE");
    for (std::size_t i = 0; i < dye.size(); ++i)
      if (depth[i] > 1e-3) {
        least_dye = std::min(least_dye, dye[i]), most_dye = std::max(most_dye, dye[i]);
        if (basin(results.x[i])) least_in_basin = std::min(least_in_basin, dye[i]);
      }
    for (const int k : side_a) lowest = std::min(lowest, step.at("FREE SURFACE")[k]);
  }
  EXPECT_GE(least_dye, -1e-12);
  EXPECT_LE(most_dye, 1 + 1e-12);
  // The tide does go in and out over the crest.
  if (row.amplitude > 0) {
    EXPECT_LT(least_in_basin, 0.5);
  }
  if (row.holds_crest) {
    EXPECT_GT(lowest, row.crest - 1e-3);
  }
}

/// The coupled system's GMRES takes 50 directions, as the docs advise beside weirs: a drowned crest's tie near slack
/// water leaves its pair's level a mode thousands of times weaker than the rest, and with the default 10 the solve
/// stops at its iterations (the listing says so) and the basin beside the crest dips 0.11 m below it.
constexpr const char* coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\nKRYLOV DIMENSION = 50\n";
/// At the lightest depth weight that damps no free wave much, the neighbours of the crest barely hold the water along
/// it: the crest's own pull must hold it.
constexpr const char* light_coupled =
    "TREATMENT OF THE LINEAR SYSTEM = 1\nKRYLOV DIMENSION = 50\nIMPLICITATION FOR DEPTH = 0.55\n";
/// Over a dry side the coupled basin takes the weight that the keyword's help gives the coupled system at steps of 30 s
/// and more: at the default, whose weights vary from point to point about the crest, it dips 5 mm below the crest for
/// a step (an open fault of the weights by point beside weirs).
constexpr const char* coupled_at_one =
    "TREATMENT OF THE LINEAR SYSTEM = 1\nKRYLOV DIMENSION = 50\nIMPLICITATION FOR DEPTH = 1.\n";

INSTANTIATE_TEST_SUITE_P(
    Weirs, FreeWeirUnderATide,
    testing::Values(Row{"ConjugateGradientAt5s", 5, "SOLVER = 1\n"}, Row{"ConjugateResidualAt60s", 60, "SOLVER = 2\n"},
                    Row{"At5s", 5, ""}, Row{"At60s", 60, ""}, Row{"At300s", 300, "", false},
                    Row{"Solver4At60s", 60, "SOLVER = 4\n"}, Row{"NormalEquationsAt60s", 60, "SOLVER = 3\n"},
                    Row{"DirectAt5s", 5, "SOLVER = 8\n"}, Row{"DirectAt60s", 60, "SOLVER = 8\n"},
                    Row{"DirectAt300s", 300, "SOLVER = 8\n", false}, Row{"CoupledAt60s", 60, coupled},
                    Row{"CoupledAt300s", 300, coupled, false}, Row{"CoupledAt60sLightDepthWeight", 60, light_coupled},
                    Row{"OverADrySideAt60s", 60, "", true, 0.05, 0.25, 0.02, 0},
                    Row{"OntoAChannelWithNoWaterAt60s", 60, "", true, 2, 0.5, 0, 0},
                    Row{"OntoAChannelWithNoWaterCoupledAt60s", 60, coupled, true, 2, 0.5, 0, 0},
                    Row{"OverADrySideTwoPassesAt60s", 60, "NUMBER OF SUB-ITERATIONS = 2\n", true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideAt300s", 300, "", true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideDirectAt60s", 60, "SOLVER = 8\n", true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideCoupledAt60sWeightOne", 60, coupled_at_one, true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideConjugateGradientAt60s", 60, "SOLVER = 1\n", true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideConjugateResidualAt60s", 60, "SOLVER = 2\n", true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideConjugateGradientAt300s", 300, "SOLVER = 1\n", true, 0.05, 0.25, 0.02, 0},
                    Row{"OverADrySideConjugateGradientWeight055At60s", 60,
                        "SOLVER = 1\nIMPLICITATION FOR DEPTH = 0.55\n", true, 0.05, 0.25, 0.02, 0},
                    Row{"ConjugateGradientAt300s", 300, "SOLVER = 1\n", false},
                    Row{"ConjugateGradientWeight055At60s", 60, "SOLVER = 1\nIMPLICITATION FOR DEPTH = 0.55\n"},
                    Row{"At900s", 900, "", false},
                    Row{"DirectWeight055At600s", 600, "SOLVER = 8\nIMPLICITATION FOR DEPTH = 0.55\n", false},
                    Row{"ConjugateGradientWeight055At600s", 600, "SOLVER = 1\nIMPLICITATION FOR DEPTH = 0.55\n", false},
                    Row{"OverADrySideWeight055At900s", 900, "IMPLICITATION FOR DEPTH = 0.55\n", false, 0.05, 0.25, 0.02,
                        0},
                    Row{"TwoWeirsAt600s", 600, "", false, 2, 0.5, 1.5, 1.5, true},
                    Row{"TwoWeirsOverADrySideConjugateGradientWeight055At600s", 600,
                        "SOLVER = 1\nIMPLICITATION FOR DEPTH = 0.55\n", false, 0.05, 0.25, 0.02, 0, true},
                    Row{"TwoWeirsCoupledWeight055At120s", 120, light_coupled, false, 2, 0.5, 1.5, 1.5, true},
                    Row{"OverADrySideWeight055At900sWithThreePasses", 900, "IMPLICITATION FOR DEPTH = 0.55\n", false,
                        0.05, 0.25, 0.02, 0, false, 3}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quirval::test
