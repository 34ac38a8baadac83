// Dyes at boundaries that the water enters and leaves, and at sources that bring and take it, under every scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "dyed_basin.h"
#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// The tracer's scheme, what else the steering asks, and whether the scheme conserves the tracer at a boundary whose
/// value is prescribed. The finite element schemes impose that value on the whole of a point's share of the area as
/// soon as water enters there, and so book more than enters: the balance shows it as a loss of some per cent.
struct Scheme {
  const char* name;
  int scheme;
  std::string more;
  bool conservative = false;
};

const Scheme characteristics{"Characteristics", 1, ""},
    coupled{"CharacteristicsCoupled", 1, "TREATMENT OF THE LINEAR SYSTEM = 1\n"},
    diffusing{"CharacteristicsDiffusing", 1, "DIFFUSION OF TRACERS = YES\nTRACER DIFFUSIVITY = 0.1\n"},
    psi{"Psi", 6, ""}, n_scheme{"NScheme", 7, ""}, volumes3{"Volumes3", 3, "", true}, volumes4{"Volumes4", 4, "", true},
    volumes5{"Volumes5", 5, "", true}, positive13{"PositiveEdges13", 13, "", true},
    positive14{"PositiveEdges14", 14, "", true};

std::string scheme_name(const testing::TestParamInfo<Scheme>& info) { return info.param.name; }

/// The lowest and highest value of a variable over all the written steps.
std::pair<double, double> range_of(const Results& results, const std::string& name) {
  double low = 1e300, high = -1e300;
  for (const auto& step : results.steps) {
    const auto [l, h] = std::ranges::minmax(step.at(name));
    low = std::min(low, l);
    high = std::max(high, h);
  }
  return {low, high};
}

/// A basin 5 m deep, closed but for its side x = `mouth`, whose level is held at 0 and whose dye is prescribed at
/// 1 g/L, holding 0.3 g/L at the start, with the depth and the velocities given, run for `duration` under the row's
/// scheme. The results are read while the case's directory stands.
std::pair<Outcome, Results> run_opening(const Scheme& row, const Rectangle& cells, double mouth, const Field& depth,
                                        const Field& u, const Field& v, int duration, int graphic_period) {
  const FlowCase basin(
      triangulate(cells), [](double, double) { return -5.0; },
      [mouth](double x, double) -> BoundaryCodes {
        return x == mouth ? BoundaryCodes{5, 4, 4, 5} : wall_codes;
      });
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", u},
                                {"VELOCITY V      M/S", v},
                                {"WATER DEPTH     M", depth},
                                {"BOTTOM          M", [](double, double) { return -5.0; }},
                                {"DYE             G/L", [](double, double) { return 0.3; }}});
  Outcome outcome = basin.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nSOLVER = 7\nSOLVER ACCURACY = 1.E-10\n"
      "TIME STEP = 4.\nDURATION = {}\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 1000\nPRESCRIBED ELEVATIONS = 0.\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nNUMBER OF TRACERS = 1\n"
      "NAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 1.\nDIFFUSION OF TRACERS = NO\n"
      "TYPE OF ADVECTION = 1 ; 5 ; {} ; 1\nGRAPHIC VARIABLES = 'U,V,H,T1'\n{}",
      duration, graphic_period, row.scheme, row.more));
  Results results = outcome.correct() ? read_results() : Results{};
  return {std::move(outcome), std::move(results)};
}

class TideThroughAPrescribedMouth : public testing::TestWithParam<Scheme> {};

// A basin 800 m by 100 m, 5 m deep, closed but for its mouth at x = 0, whose level is held at 0 and whose dye is
// prescribed at 1 g/L. The basin stands 0.5 m above it with 0.3 g/L: it empties, then the sea's water comes back as the
// level swings. While the water only leaves, the basin's dye stays 0.3 everywhere; later it stays within 0.3 and 1.
// The basin starts at rest, so that the velocity at the mouth is 0 when its first step begins, while the step's own
// flow leaves there. The mouth's points took the prescribed value as if the sea's water came in: under the
// characteristics they stood at 1 g/L, spread into the basin (0.94 g/L at 8 s), and the finite volumes 3 to 5, whose
// inflow term then drew them away from it, took them to 0.07 g/L, below all that the basin and the sea hold.
TEST_P(TideThroughAPrescribedMouth, BringsTheSeasDyeInAndTakesTheBasinsOut) {
  const Scheme& row = GetParam();
  const Field zero = [](double, double) { return 0.0; };
  const auto [outcome, results] = run_opening(
      row, {.nx = 40, .ny = 10, .dx = 20, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}, 0,
      [](double, double) { return 5.5; }, zero, zero, 800, 1);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  bool entered = false;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const auto& u = results.steps[step].at("VELOCITY U");
    const auto& dye = results.steps[step].at("DYE");
    const auto [low, high] = std::ranges::minmax(dye);
    for (std::size_t point = 0; point < u.size(); ++point)
      if (results.x[point] == 0 && u[point] > 1e-6) entered = true;
    if (!entered) {
      EXPECT_NEAR(low, 0.3, 1e-6) << results.times[step] << " s";
      EXPECT_NEAR(high, 0.3, 1e-6) << results.times[step] << " s";
    }
    EXPECT_GE(low, 0.3 - 1e-6) << results.times[step] << " s";
    EXPECT_LE(high, 1 + 1e-6) << results.times[step] << " s";
  }
  EXPECT_TRUE(entered);
  if (row.conservative) {
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, TideThroughAPrescribedMouth,
                         testing::Values(characteristics, coupled, diffusing, volumes3, volumes4, volumes5, positive13,
                                         positive14),
                         scheme_name);

class SplitOpening : public testing::TestWithParam<Scheme> {};

// A basin 600 m by 120 m, 5 m deep, open at x = 600, where the level is held and 1 g/L prescribed, holds 0.3 g/L and
// turns in an eddy: the water leaves through the south half of the opening and enters through the north half.
TEST_P(SplitOpening, EntersAndLeavesAtTheSameStep) {
  const Scheme& row = GetParam();
  const auto [outcome, results] = run_opening(
      row, {.nx = 60, .ny = 12, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}, 600,
      [](double, double) { return 5.0; }, [](double x, double y) { return 0.3 * std::cos(M_PI * y / 120) * x / 600; },
      [](double x, double y) { return 0.3 * std::sin(M_PI * y / 120) * (1 - x / 600) / 5; }, 400, 5);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const auto [low, high] = range_of(results, "DYE");
  EXPECT_GE(low, 0.3 - 1e-6);
  EXPECT_LE(high, 1 + 1e-6);
  if (row.conservative) {
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SplitOpening,
                         testing::Values(characteristics, coupled, diffusing, psi, n_scheme, volumes3, volumes4,
                                         volumes5, positive13, positive14),
                         scheme_name);

/// The scheme, and the source option.
struct Sources {
  Scheme scheme;
  int option;
};

class SourceAndSink : public testing::TestWithParam<Sources> {};

// A closed basin 200 m by 40 m, 5 m deep, holds a first dye of 1 g/L west of x = 100 and none east of it, and a second
// of 0.5 g/L. A sink at (100, 20) withdraws 2 m³/s, with values of 5 given that a withdrawal does not use; a source at
// (40, 20) brings 1 m³/s of 1 and 0.2 g/L. The first dye stays within 0 and 1, the second within 0.2 and 0.5.
TEST_P(SourceAndSink, KeepEachDyeWithinItsInputs) {
  const Sources& row = GetParam();
  const FlowCase basin = dyed_basin();
  start_at_rest_with_a_dye_front(basin, {{"SALT            G/L", [](double, double) { return 0.5; }}});
  const Outcome outcome = basin.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTIME STEP = 5.\nDURATION = 200.\n"
              "GRAPHIC PERIOD = 1\nLISTING PERIOD = 1000\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
              "ABSCISSAE OF THE SOURCES = 100. ; 40.\nORDINATES OF THE SOURCES = 20. ; 20.\n"
              "DISCHARGES OF THE SOURCES = -2. ; 1.\nVALUES OF THE TRACERS AT THE SOURCES = 5. ; 5. ; 1. ; 0.2\n"
              "SOURCE OPTION = {}\nNUMBER OF TRACERS = 2\n"
              "NAMES OF THE TRACERS = 'DYE             G/L' ; 'SALT            G/L'\nDIFFUSION OF TRACERS = NO\n"
              "TYPE OF ADVECTION = 1 ; 5 ; {} ; 1\nGRAPHIC VARIABLES = 'U,V,H,T1,T2'\n{}",
              row.option, row.scheme.scheme, row.scheme.more));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_NEAR(results.times.back(), 200, 1e-6);
  const auto [dye_low, dye_high] = range_of(results, "DYE");
  EXPECT_GE(dye_low, -1e-6);
  EXPECT_LE(dye_high, 1 + 1e-6);
  const auto [salt_low, salt_high] = range_of(results, "SALT");
  EXPECT_GE(salt_low, 0.2 - 1e-6);
  EXPECT_LE(salt_high, 0.5 + 1e-6);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-3);
}

std::vector<Sources> source_rows() {
  std::vector<Sources> rows;
  for (const Scheme& scheme : {characteristics, psi, n_scheme, volumes3, volumes5, positive14})
    for (const int option : {1, 2}) rows.push_back({scheme, option});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Schemes, SourceAndSink, testing::ValuesIn(source_rows()), [](const auto& row) {
  return std::string(row.param.scheme.name) + "Option" + std::to_string(row.param.option);
});

}  // namespace
}  // namespace quirval::test
