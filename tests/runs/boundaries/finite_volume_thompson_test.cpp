// Under the finite volumes a Thompson outlet holds its level: a subcritical flow over a bump stays on the exact steady
// solution. A level alone lets out the wave that a start from rest sends down the reach, with its current; the level
// comes back as the water beyond follows the mean flow, over minutes (docs/validation.md, known limits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"

namespace quirval::test {
namespace {

constexpr double gravity = 9.81;
/// A channel 25 m by 2 m in 0.25 m cells with a bump 0.2 m high at x = 10: 8.84 m³/s enter at x = 0 and leave at
/// x = 25 through a Thompson boundary that holds a level of 2 m.
constexpr double length = 25, width = 2, cell = 0.25, discharge = 8.84, level = 2;
constexpr double unit_discharge = discharge / width;  // m²/s

double bed(double x) { return std::max(0.0, 0.2 - 0.05 * (x - 10) * (x - 10)); }

/// The subcritical depth over a bed `z` with the specific energy `energy`, by bisection above the critical depth.
double subcritical_depth(double energy, double z) {
  double low = std::cbrt(unit_discharge * unit_discharge / gravity), high = energy - z;
  for (int k = 0; k < 100; ++k) {
    const double depth = 0.5 * (low + high);
    (depth + unit_discharge * unit_discharge / (2 * gravity * depth * depth) + z > energy ? high : low) = depth;
  }
  return 0.5 * (low + high);
}

struct BumpRow {
  int scheme;              ///< the finite-volume scheme option
  bool jitter;             ///< interior points moved by up to a fifth of a cell, diagonals at random
  double reach_error;      ///< of the depth in the scheme's steady state on these cells, relative
  int option = 2;          ///< of the outlet: 2 Thompson, 1 the level as given
  bool from_rest = false;  ///< or from the steady flow; a start from rest only with the level as given
};

class FiniteVolumeThompsonOutlet : public testing::TestWithParam<BumpRow> {};

// After 200 s, forty crossings of the gravity wave, the outlet stands within 1 mm of the level held beyond it, and
// every point from 2 m past the inlet to the outlet within the scheme's error of the exact steady depth and unit
// discharge. The finite volumes take the depth and velocity that the characteristics bring as a level point's exterior
// state.
TEST_P(FiniteVolumeThompsonOutlet, HoldsTheSteadyFlowOverABump) {
  const BumpRow& row = GetParam();
  const FlowCase channel{triangulate({.nx = static_cast<int>(length / cell),
                                      .ny = static_cast<int>(width / cell),
                                      .dx = cell,
                                      .dy = cell,
                                      .jitter = row.jitter ? 0.2 : 0.0,
                                      .random_diagonals = row.jitter}),
                         [](double x, double) { return bed(x); },
                         [](double x, double) {
                           return x == 0 ? discharge_codes : x == length ? level_codes : wall_codes;
                         }};
  const double energy = level + unit_discharge * unit_discharge / (2 * gravity * level * level);
  const auto start_depth = [&](double x, double) {
    return row.from_rest ? level - bed(x) : subcritical_depth(energy, bed(x));
  };
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S",
                         [&](double x, double y) { return row.from_rest ? 0.0 : unit_discharge / start_depth(x, y); }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", start_depth},
                        {"BOTTOM          M", [](double x, double) { return bed(x); }}});
  const Outcome outcome = channel.run(compose(
      "EQUATIONS = 'SAINT-VENANT VF'\nFINITE VOLUME SCHEME = {}\nLAW OF BOTTOM FRICTION = 0\n"
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
      "VARIABLE TIME STEP = YES\nDESIRED COURANT NUMBER = 0.9\nDURATION = 200.\nGRAPHIC PERIOD = 100000\nLISTING PERIOD = 100000\n"
      "LIQUID BOUNDARY OPTIONS = {};1\nPRESCRIBED FLOWRATES = {F5.2};{F5.2}\nPRESCRIBED ELEVATIONS = {F4.1};{F4.1}\n",
      row.scheme, row.option, discharge, discharge, level, level));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  const std::vector<double>& depth = results.last("WATER DEPTH");
  const std::vector<double>& velocity = results.last("VELOCITY U");
  double outlet_error = 0;
  for (const int p : points_at_x(results, length))
    outlet_error = std::max(outlet_error, std::abs(depth[p] + bed(length) - level));
  double depth_error = 0, discharge_error = 0;
  for (int p = 0; p < std::ssize(depth); ++p) {
    if (results.x[p] < 2) continue;
    const double exact = subcritical_depth(energy, bed(results.x[p]));
    depth_error = std::max(depth_error, std::abs(depth[p] / exact - 1));
    discharge_error = std::max(discharge_error, std::abs(depth[p] * velocity[p] / unit_discharge - 1));
  }
  EXPECT_LT(outlet_error, 0.001);
  EXPECT_LT(depth_error, row.reach_error);
  EXPECT_LT(discharge_error, 0.03);
}

// Roe, kinetic, HLLC and WAF.
/// The depth by Roe and WAF within 1.5 %, by the kinetic and HLLC schemes within 3 %: each scheme's own error on these
/// cells, the same with the level as given.
std::vector<BumpRow> rows() {
  std::vector<BumpRow> rows;
  for (const bool jitter : {false, true})
    for (const int scheme : {0, 1, 5, 6}) rows.push_back({scheme, jitter, scheme == 1 || scheme == 5 ? 0.03 : 0.015});
  for (const int scheme : {1, 5, 6}) rows.push_back({scheme, true, scheme == 6 ? 0.015 : 0.03, 1, true});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, FiniteVolumeThompsonOutlet, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<BumpRow>& row) {
                           return compose("Scheme{}{}Option{}{}", row.param.scheme,
                                          row.param.jitter ? "Irregular" : "Regular", row.param.option,
                                          row.param.from_rest ? "FromRest" : "FromTheFlow");
                         });

}  // namespace
}  // namespace quirval::test
