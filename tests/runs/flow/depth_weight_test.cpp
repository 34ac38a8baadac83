// What the default weight of the new depth in the momentum equations holds beyond the river example: a current beside
// banks that dry on another mesh, and a tide that it must not damp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "frame/format.h"
#include "reach.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double g = 9.81;

// A straight reach 1 km long and 160 m wide on an irregular mesh of 10 m cells, its bed 3 m below the level held
// downstream in the middle and its banks sloping up to 1.5 m above it, so that a strip of each dries; 300 m³/s come in
// at 2.3 m/s. The three-step swing that a weak weight lets grow beside drying banks needs the current to cross
// several cells a step: at 10 to 30 s the flow crosses 2 to 7. A weight of 0.6 adds 36 % to the reach's water at 10 s.
TEST(DepthWeight, AReachWithDryingBanksHoldsTheWaterAndSpeedsOfShortStepsByDefault) {
  const FlowCase reach(
      triangulate({.nx = 100, .ny = 16, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double y) { return -3 + 4.5 * std::abs(y - 80) / 80 + 5e-4 * (1000 - x); },
      [](double x, double) { return x == 0      ? discharge_codes
                                    : x == 1000 ? level_codes
                                                : wall_codes; });
  const auto run = [&](double step) {
    const Outcome outcome = reach.run(
        compose("TIME STEP = {}\nDURATION = 1800.\nGRAPHIC PERIOD = {}\nMASS BALANCE = YES\n"
                "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nPRESCRIBED FLOWRATES = 300.;300.\n"
                "PRESCRIBED ELEVATIONS = 0.;0.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 35.\n"
                "VELOCITY DIFFUSIVITY = 0.1\nSOLVER ACCURACY = 1.E-10\nMAXIMUM ITERATIONS = 1000\n",
                step, std::lround(1800 / step)));
    EXPECT_TRUE(outcome.correct()) << outcome.tail();
    return final_volume_and_speed(outcome);
  };
  const auto [volume, speed] = run(1);
  for (const double step : {10.0, 20.0, 30.0}) {
    const auto [long_volume, long_speed] = run(step);
    EXPECT_NEAR(long_volume, volume, 0.02 * volume) << step << " s";
    EXPECT_NEAR(long_speed, speed, 0.1 * speed) << step << " s";
  }
}

// A tide 5 cm high at the mouth of a closed basin 20 km long, 5 m deep, without friction, on 250 m cells as a mesher
// leaves them, started from its own state at high water. Its closed end rises a / cos kL: the weight that damps free
// waves by about π ω Δt (θh + θu − 1) a period leaves a tide forced at the mouth as it is, even at 600 s steps.
TEST(DepthWeight, AForcedTideKeepsItsRangeByDefault) {
  constexpr double depth = 5, a = 0.05, length = 20000, period = 44714;
  const double omega = 2 * pi / period, k = omega / std::sqrt(g * depth);
  const auto tide = [&](double x) { return a * std::cos(k * (length - x)) / std::cos(k * length); };
  const FlowCase basin(
      triangulate({.nx = 80, .ny = 8, .dx = 250, .dy = 250, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return -depth; }, [](double x, double) { return x == 0 ? level_codes : wall_codes; });
  basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                                {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                {"WATER DEPTH     M", [&](double x, double) { return depth + tide(x); }},
                                {"BOTTOM          M", [](double, double) { return -depth; }}});
  std::string series = "T SL(1)\ns m\n";
  for (int t = 0; t <= 4 * period; t += 60) series += compose("{} {}\n", t, a * std::cos(omega * t));
  write_file("Q2DIMP", series);
  for (const int step : {60, 300, 600}) {
    const Outcome outcome = basin.run(compose(
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
        "PRESCRIBED ELEVATIONS = 0.\nLAW OF BOTTOM FRICTION = 0\nTIME STEP = {}\nDURATION = {}\nGRAPHIC PERIOD = 1\n"
        "SOLVER ACCURACY = 1.E-10\n",
        step, 3 * period));
    ASSERT_TRUE(outcome.correct()) << step << " s\n" << outcome.tail();
    const Results results = read_results();
    // The closed end's mean surface over the third tide.
    double highest = -1, lowest = 1;
    for (std::size_t s = 0; s < results.steps.size(); ++s) {
      if (results.times[s] < 2 * period) continue;
      double sum = 0;
      int count = 0;
      for (std::size_t p = 0; p < results.x.size(); ++p)
        if (std::abs(results.x[p] - length) < 1e-6) sum += results.steps[s].at("FREE SURFACE")[p], ++count;
      highest = std::max(highest, sum / count), lowest = std::min(lowest, sum / count);
    }
    EXPECT_NEAR((highest - lowest) / 2, tide(length), 0.005 * tide(length)) << step << " s";
  }
}

}  // namespace
}  // namespace quirval::test
