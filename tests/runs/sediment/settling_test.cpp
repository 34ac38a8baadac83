// Suspended sand settling and eroding through the real program.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double depth = 1;

/// A closed basin 100 m by 20 m at rest, 1 m deep, with sediment files on the flow's mesh.
class StillBasin : public FlowCase {
 public:
  StillBasin()
      : FlowCase(triangulate({.nx = 20, .ny = 4, .dx = 5, .dy = 5, .jitter = 0.2, .shuffle = true}),
                 [](double, double) { return -depth; }) {
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  Outcome run_settling(double time_step, int steps, const std::string& sediment = {}) const {
    write_file("DNRCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nGRAPHIC VARIABLES = 'H,E,CS1'\n"
               "GRAIN DIAMETERS = 2.E-4\nSETTLING VELOCITIES = 0.001\nSUSPENSION = YES\nBEDLOAD = NO\n"
               "INITIAL CONCENTRATIONS = 1.E-3\nMASS BALANCE = YES\n" +
                   sediment + "\n");
    return run(
        compose("TIME STEP = {}\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = 1\nLISTING PERIOD = {}\n"
                "GRAPHIC VARIABLES = 'U,H,B'\nINITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = 1.\n"
                "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 50.\nCOUPLING WITH = 'DUNARIS'\n",
                time_step, steps, steps));
  }
};

double depth_mean(const std::vector<double>& values) {
  double sum = 0;
  for (const double value : values) sum += value;
  return sum / static_cast<double>(values.size());
}

// Sand of 1 mm/s in 1 m of water, mixed at the start, settles as C0 exp(−ws t / h) over the first 100 s.
TEST(Settling, StillWaterLosesItsLoadAtTheFallSpeed) {
  const StillBasin basin;
  const struct {
    double time_step;
    const char* sediment;
  } cases[] = {
      {1.0, ""}, {5.0, ""}, {5.0, "ADVECTION SCHEME = 5"}, {5.0, "ADVECTION SCHEME = 1"}, {5.0, "BETA FACTOR = YES"}};
  for (const auto& [time_step, sediment] : cases) {
    SCOPED_TRACE(compose("step {} s, {}", time_step, sediment));
    const Outcome outcome = basin.run_settling(time_step, static_cast<int>(100 / time_step), sediment);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("DNRRES");
    ASSERT_EQ(results.times.size(), static_cast<std::size_t>(100 / time_step) + 1);
    for (std::size_t step = 0; step < results.steps.size(); ++step) {
      const double expected = 1e-3 * std::exp(-1e-3 * results.times[step] / depth);
      EXPECT_NEAR(depth_mean(results.steps[step].at("CONC VOL CL1")), expected, 0.05 * expected) << results.times[step];
    }
    EXPECT_NEAR(outcome.value_after("TOTAL QUANTITY LOST                :"), 0, 1e-9);
  }
}

constexpr double channel_length = 600, channel_depth = 2, grain = 2e-4, fall_speed = 0.02, critical_shields = 0.05;

/// The depth-mean concentration at which a normal flow's erosion and deposition balance, by the formula of Zyserman
/// and Fredsøe at the height of the skin roughness 3 d, over the Rouse profile's depth mean.
double equilibrium_load(double tob, double water_depth) {
  const double excess = tob / (1650 * 9.81 * grain) - critical_shields;
  const double x = std::pow(std::max(excess, 0.0), 1.75);
  const double near_bed = 0.331 * x / (1 + 0.72 * x);
  const double a = 3 * grain / water_depth;
  const double exponent = std::min(fall_speed / (0.4 * std::sqrt(tob / 1000)) - 1, 3.0);
  const double mean_over_near_bed = a * (1 - std::pow(a, exponent)) / exponent;
  return near_bed * std::min(mean_over_near_bed, 1.0);
}

// A normal flow at 1 m/s, 2 m deep, over a channel of 600 m: where the water has been there since the start, its load
// settles or grows to the equilibrium of the formula, from a clear column and from one that holds several times more.
TEST(Settling, ANormalFlowReachesTheEquilibriumOfItsFormula) {
  const double slope = 1 / (50.0 * 50.0 * std::pow(channel_depth, 4.0 / 3.0));
  const Field bottom = [&](double x, double) { return slope * (channel_length - x); };
  const FlowCase channel(triangulate({.nx = 120, .ny = 4, .dx = 5, .dy = 5, .jitter = 0.15, .shuffle = true}), bottom,
                         [](double x, double) {
                           return x == 0 ? discharge_codes : x == channel_length ? level_codes : wall_codes;
                         });
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 1.0; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [](double, double) { return channel_depth; }},
                                  {"BOTTOM          M", bottom}});
  std::filesystem::copy("Q2DGEO", "DNRGEO");
  std::filesystem::copy("Q2DCLI", "DNRCLI");
  for (const double start : {0.0, 2e-3}) {
    SCOPED_TRACE(compose("starting from {}", start));
    write_file("DNRCAS",
               compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                       "GRAPHIC VARIABLES = 'H,TOB,CS1'\nGRAIN DIAMETERS = {}\nSETTLING VELOCITIES = {}\n"
                       "CRITICAL SHIELDS PARAMETERS = {}\nSKIN FRICTION OPTION = 0\nSUSPENSION = YES\nBEDLOAD = NO\n"
                       "INITIAL CONCENTRATIONS = {}\nPRESCRIBED CONCENTRATIONS = {};{}\n",
                       grain, fall_speed, critical_shields, start, start, start));
    const Outcome outcome = channel.run(
        "TIME STEP = 2.\nNUMBER OF TIME STEPS = 120\nGRAPHIC PERIOD = 120\nLISTING PERIOD = 120\n"
        "GRAPHIC VARIABLES = 'U,H,B'\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
        "PRESCRIBED FLOWRATES = 40.;40.\nPRESCRIBED ELEVATIONS = 2.;2.\nLAW OF BOTTOM FRICTION = 3\n"
        "FRICTION COEFFICIENT = 50.\nCOUPLING WITH = 'DUNARIS'\n");
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("DNRRES");
    const auto& load = results.last("CONC VOL CL1");
    int compared = 0;
    for (std::size_t point = 0; point < load.size(); ++point) {
      if (results.x[point] < 400) continue;
      const double expected =
          equilibrium_load(results.last("BED SHEAR STRESS")[point], results.last("WATER DEPTH")[point]);
      ASSERT_GT(expected, 1e-5);
      EXPECT_NEAR(load[point], expected, 0.01 * expected) << results.x[point];
      ++compared;
    }
    EXPECT_GT(compared, 150);
  }
}

}  // namespace
}  // namespace quirval::test
