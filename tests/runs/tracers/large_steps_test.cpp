// A dye that enters through a discharge inlet of an irregular reach, carried by the tracer schemes that claim to stay
// within the range of their inputs, at time steps far above the one that an explicit scheme can take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// A reach 300 m by 60 m in cells of 10 m by 5 m, in uniform flow at the start: 100 m³/s of a dye of 1 g/L enter
/// through the whole side x = 0, and the level is held at x = 300. The reach holds clear water but for a band of dye,
/// of 1 g/L too, between x = 150 and 200.
constexpr double length = 300, width = 60, discharge = 100, depth = 2.4, slope = 1.22e-4;  // the normal depth's
constexpr double speed = discharge / (width * depth);

FlowCase reach() {
  return {
      triangulate({.nx = 30, .ny = 12, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return slope * (length - x); },
      [](double x, double) { return x == 0        ? discharge_codes
                                    : x == length ? level_codes
                                                  : wall_codes; }};
}

void write_start(const FlowCase& channel) {
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return speed; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [](double, double) { return depth; }},
                                  {"BOTTOM          M", [](double x, double) { return slope * (length - x); }},
                                  {"DYE             G/L", [](double x, double) { return x > 150 && x < 200; }}});
}

/// The step at which the largest Courant number of the distributive schemes is about `courant` on this mesh: a third
/// of the one that moves the water by `courant` cells of 10 m.
double time_step(double courant) { return courant * 10 / speed / 3; }

std::string steering(int scheme, int system, double courant) {
  const double dt = time_step(courant);
  return compose(
      "TREATMENT OF THE LINEAR SYSTEM = {}\nTIME STEP = {F10.4}\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = 1\n"
      "LISTING PERIOD = 1000\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
      "PRESCRIBED ELEVATIONS = {F6.3} ; 0.\nPRESCRIBED FLOWRATES = 0. ; {F6.1}\nLAW OF BOTTOM FRICTION = 3\n"
      "FRICTION COEFFICIENT = 35.\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
      "PRESCRIBED TRACER VALUES = 0. ; 1.\nIMPOSE TRACERS AFTER ADVECTION = 0\n"
      "TYPE OF ADVECTION = 1 ; 5 ; {} ; 1\nGRAPHIC VARIABLES = 'U,V,H,T1,L'\n",
      system, dt, std::max(8, static_cast<int>(std::ceil(1200 / dt))), depth, discharge, scheme);
}

struct Extremes {
  double low = 1e300, high = -1e300;
};

Extremes dye_extremes(const Results& results) {
  Extremes extremes;
  for (const auto& step : results.steps)
    for (const double dye : step.at("DYE")) {
      extremes.low = std::min(extremes.low, dye);
      extremes.high = std::max(extremes.high, dye);
    }
  return extremes;
}

/// The scheme of the tracer, the Courant number and the treatment of the linear system.
class DyeInLargeSteps : public testing::TestWithParam<std::tuple<int, double, int>> {};

// The implicit N scheme weights the old value of a point by its mass over the step less (1 − θ) times its own advection
// coefficient. Past a Courant number of 1/(1 − θ), 2.5 at the implicitation of 0.6, that weight turned negative and the
// dye reached −0.37 and 1.27 g/L. The limited fluxes of scheme 5 do not carry the water, and at the inlet, where the
// whole inflow met almost no outflow, a step as long as the outflow allowed took the dye to 1.10 g/L at a Courant
// number of 1. Every scheme here keeps the dye within 0 and 1 at any step.
TEST_P(DyeInLargeSteps, StaysWithinItsInputsAndInTheBalance) {
  const auto [scheme, courant, system] = GetParam();
  const FlowCase channel = reach();
  write_start(channel);
  const Outcome outcome = channel.run(steering(scheme, system, courant));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const double reached = outcome.value_after("MAXIMUM COURANT NUMBER:");
  const Results results = read_results();
  const Extremes dye = dye_extremes(results);
  EXPECT_GE(dye.low, -1e-9) << "Courant number " << reached;
  EXPECT_LE(dye.high, 1 + 1e-9) << "Courant number " << reached;
  // The balance counts the dye that the reach holds. The conservative schemes lose none of it.
  std::vector<double> held(results.x.size());
  for (std::size_t i = 0; i < held.size(); ++i) held[i] = results.last("WATER DEPTH")[i] * results.last("DYE")[i];
  const double quantity = channel.integral(held);
  EXPECT_NEAR(outcome.value_after("FINAL QUANTITY                    :"), quantity, 1e-6 * quantity);
  if (scheme != 6 && scheme != 7) {
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-8);
  }
}

/// The dye's extremes over a run of the scheme, with more keywords.
Extremes dye_run(int scheme, int system, double courant, const std::string& more) {
  const FlowCase channel = reach();
  write_start(channel);
  const Outcome outcome = channel.run(steering(scheme, system, courant) + more);
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  return outcome.correct() ? dye_extremes(read_results()) : Extremes{};
}

// A source of 20 m³/s of dye at 1 g/L in the middle of the reach brings in a few times the water of its point in one
// step. The share of its dilution that went with the old value weighed that value negatively, as the advection did.
// With a diffusivity of 1 m²/s the diffusion's own share did too, once the step was some ten times what the diffusion
// takes to cross a cell: the dye reached −0.02 g/L at a Courant number of 20.
TEST(DyeInLargeStepsUnderTheImplicitNScheme, StaysWithinItsInputsWithSourcesAndDiffusion) {
  const std::string source =
      "ABSCISSAE OF THE SOURCES = 100.\nORDINATES OF THE SOURCES = 30.\nDISCHARGES OF THE SOURCES = 20.\n"
      "VALUES OF THE TRACERS AT THE SOURCES = 1.\n";
  const struct {
    double courant;
    std::string more;
  } cases[] = {{5, source},
               {20, source},
               {20, "TRACER DIFFUSIVITY = 1.\n"},
               {20, "TRACER DIFFUSIVITY = 1.\nTRACER DIFFUSION OPTION = 2\n"}};
  for (const int system : {1, 2})
    for (const auto& [courant, more] : cases) {
      SCOPED_TRACE(compose("system {}, Courant number {}, {}", system, courant, more));
      const Extremes dye = dye_run(7, system, courant, more);
      EXPECT_GE(dye.low, -1e-9);
      EXPECT_LE(dye.high, 1 + 1e-9);
    }
}

// The characteristics and PSI hand over the advected dye, and its diffusion took its explicit share from the dye before
// the advection: at a step that moves the dye by a few cells, that share moved the whole front. With a diffusivity of
// 1 m²/s the dye reached −0.24 and 1.23 g/L at a Courant number of 5, and even the default diffusivity left −1e-5 at
// 50. The share from the advected dye is not enough once the step is many times what the diffusion takes to cross a
// point: its weight of the point's own value turns negative, and PSI at 10 m²/s and a Courant number of 50 reached
// −0.016 g/L until the diffusion raised its implicitation. The dilution by a source of 2 m³/s of dye at 1 g/L took its
// share of the old time from the dye before the advection too, and the dye reached 1.12 g/L (characteristics) and 1.04
// (PSI) at a Courant number of 20.
TEST(DyeInLargeStepsWithDiffusion, StaysWithinItsInputsAfterTheCharacteristicsAndPsi) {
  const std::string source =
      "ABSCISSAE OF THE SOURCES = 100.\nORDINATES OF THE SOURCES = 30.\nDISCHARGES OF THE SOURCES = 2.\n"
      "VALUES OF THE TRACERS AT THE SOURCES = 1.\n";
  const struct {
    int scheme;
    double courant;
    const char* diffusivity;
    bool with_source;
  } cases[] = {{1, 5, "1.", false},    {1, 50, "1.", false},  {1, 50, "1.E-6", false}, {1, 50, "10.", false},
               {1, 20, "1.E-6", true}, {6, 5, "1.", false},   {6, 20, "1.", false},    {6, 50, "1.E-6", false},
               {6, 50, "10.", false},  {6, 20, "1.E-6", true}};
  for (const auto& [scheme, courant, diffusivity, with_source] : cases) {
    SCOPED_TRACE(compose("scheme {}, Courant number {}, diffusivity {}{}", scheme, courant, diffusivity,
                         with_source ? ", a source" : ""));
    const Extremes dye =
        dye_run(scheme, 2, courant, compose("TRACER DIFFUSIVITY = {}\n", diffusivity) + (with_source ? source : ""));
    EXPECT_GE(dye.low, -1e-9);
    EXPECT_LE(dye.high, 1 + 1e-9);
  }
}

// A source of 20 m³/s of dye at 1 g/L brings a few times the water of its point in each step at a Courant number of 20,
// some ten times at 50. The characteristics and PSI hand over the advected dye, and the dilution's share of the old
// time, (1 − θ) times the water that enters over the point's own, weighed that dye negatively once it passed 1, and the
// dye tended to 1/θ g/L. The sources' water mixes with the water that its point held, wholly at the new time.
TEST(DyeInLargeStepsFromAStrongSource, StaysWithinItsInputsAfterTheCharacteristicsAndPsi) {
  const std::string source =
      "ABSCISSAE OF THE SOURCES = 100.\nORDINATES OF THE SOURCES = 30.\nDISCHARGES OF THE SOURCES = 20.\n"
      "VALUES OF THE TRACERS AT THE SOURCES = 1.\n";
  // At a Courant number of 50 the source's own current asks PSI for more than its 100 sub-steps. Source option 2 puts
  // the water at the node alone.
  const struct {
    int scheme;
    double courant;
    int source_option;
  } rows[] = {{1, 1, 1}, {1, 20, 1}, {1, 50, 1}, {6, 1, 1}, {6, 20, 1}, {1, 20, 2}, {6, 20, 2}};
  for (const auto& [scheme, courant, option] : rows) {
    SCOPED_TRACE(compose("scheme {}, Courant number {}, source option {}", scheme, courant, option));
    const Extremes dye = dye_run(scheme, 2, courant, source + compose("SOURCE OPTION = {}\n", option));
    EXPECT_GE(dye.low, -1e-9);
    EXPECT_LE(dye.high, 1 + 1e-9);
  }
}

std::string row_name(const testing::TestParamInfo<DyeInLargeSteps::ParamType>& row) {
  return compose("Scheme{}Courant{}{}", std::get<0>(row.param), static_cast<int>(std::get<1>(row.param)),
                 std::get<2>(row.param) == 1 ? "Coupled" : "WaveEquation");
}

INSTANTIATE_TEST_SUITE_P(Schemes, DyeInLargeSteps,
                         testing::Combine(testing::Values(3, 5, 7, 13, 14), testing::Values(1.0, 5.0, 20.0, 50.0),
                                          testing::Values(1, 2)),
                         row_name);

// The explicit PSI scheme takes one sub-step more than its Courant number.
INSTANTIATE_TEST_SUITE_P(Psi, DyeInLargeSteps,
                         testing::Combine(testing::Values(6), testing::Values(1.0, 5.0, 20.0), testing::Values(1, 2)),
                         row_name);

}  // namespace
}  // namespace quirval::test
