// A discharge that leaves the domain through a boundary is let out in full while there is water beside the boundary,
// and the run says so and stops when there is not.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "frame/format.h"
#include "irregular_channel.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

/// A basin 400 m by 40 m of 10 m by 5 m cells, jittered, cut at random and shuffled, with a flat bed, 1 m of water at
/// rest and walls all round but at x = 0, where the discharge leaves: 16,000 m³ in all.
class OutgoingDischarge : public testing::Test {
 protected:
  Outcome drain(double discharge, double duration) const {
    return basin_.run(
        compose("INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = {F7.1}\n"
                "GRAPHIC PERIOD = 10\nLISTING PERIOD = 1\nMASS BALANCE = YES\nPRESCRIBED FLOWRATES = {F6.1}\n"
                "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
                duration, -discharge));
  }

  /// The discharge of the liquid-boundaries file `series`, m³/s entering, for `duration` s.
  Outcome follow(const std::string& series, double duration) const {
    write_file("Q2DIMP", "T Q(1)\ns m3/s\n" + series);
    return basin_.run(
        compose("INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = {F7.1}\n"
                "GRAPHIC PERIOD = 10\nLISTING PERIOD = 1\nMASS BALANCE = YES\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
                "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n",
                duration));
  }

 private:
  FlowCase basin_{
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return 0.0; }, [](double x, double) { return x == 0 ? discharge_codes : wall_codes; }};
};

/// The largest shortfall of the discharge let out, over the steps that the listing gives after the first, m³/s. The
/// first lets out θu of it only: the water is at rest before.
double largest_shortfall(const Outcome& outcome, double discharge) {
  std::istringstream listing(outcome.listing);
  double shortfall = 0;
  bool first = true;
  for (std::string line; std::getline(listing, line);) {
    const std::size_t place = line.find("FLUX BOUNDARY    1:");
    if (place == std::string::npos) continue;
    if (!first) shortfall = std::max(shortfall, discharge + std::stod(line.substr(place + 19, 20)));
    first = false;
  }
  return shortfall;
}

// 5 m³/s for ten minutes take 3,000 m³ of the 16,000: every step lets them out within 2 %.
TEST_F(OutgoingDischarge, LetsOutWhatTheBasinHolds) {
  const Outcome outcome = drain(5, 600);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_LT(largest_shortfall(outcome, 5), 0.02 * 5);
}

// 20 m³/s would empty the basin in 800 s, but the water far from the outlet cannot follow: from about 400 s the points
// of the outlet run dry. The run went on letting out less and less (19.3, 18.1, then 12.8 m³/s in its last steps,
// the treatment of negative depths taking what the water could not give) until `debimp` found nothing left to scale
// and stopped at 420 s with a message about the velocity profile. It now stops at the first step whose treatment
// takes 2 % of what the propagation let out (382 s), saying so, and the results written until then stay readable.
// Before that the outlet lets out up to 5 % less than asked: the share 1 − θu of the boundary term takes the last
// step's velocities, made for the last step's depths, with the new ones, which fall as the outlet is drawn down.
TEST_F(OutgoingDischarge, StopsAndSaysSoWhenTheWaterBesideItRunsOut) {
  const Outcome outcome = drain(20, 1200);
  ASSERT_FALSE(outcome.correct()) << outcome.tail();
  EXPECT_NE(outcome.status, 0);
  EXPECT_TRUE(outcome.says("LETS OUT ONLY")) << outcome.tail();
  EXPECT_TRUE(outcome.says("THE WATER BESIDE IT HAS RUN OUT")) << outcome.tail();
  EXPECT_FALSE(outcome.says("GIVE A VELOCITY PROFILE")) << outcome.tail();
  EXPECT_LT(largest_shortfall(outcome, 20), 0.05 * 20);

  const Results results = read_results();
  ASSERT_FALSE(results.times.empty());
  EXPECT_GT(results.times.back(), 300);
  EXPECT_LT(results.times.back(), 800);
}

// A discharge that turns within 11 s from 5 m³/s entering to 5 m³/s leaving, through 1 m of water that never runs
// short. In the step in which it first leaves, the boundary still takes water in by the share 1 − θu of the last
// step's velocities, and the treatment of negative depths leaves that as it is: the run stopped there, 106 s in,
// saying that the boundary let out only −0.357 m³/s of the 0.455 prescribed and that the water had run out.
TEST_F(OutgoingDischarge, LetsOutADischargeThatTurnsFromEnteringToLeaving) {
  const Outcome outcome = follow("0 5\n100 5\n111 -5\n100000 -5\n", 600);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    1:"), -5, 0.02 * 5);
}

// A reach 400 m by 40 m whose bed rises by 1.5 m across it: a tide of 0.3 m about 1 m, with a period of 15 minutes,
// at x = 0, and 3 m³/s let out at x = 400, where the water's edge moves across the outlet with the tide. There the
// treatment of negative depths takes from the point at the edge up to 0.74 % of what a step lets out, while the reach
// never runs short: the run stopped 22 s in, at a shortfall of 0.7 %, saying that the water had run out.
TEST(OutgoingDischargeBesideABank, LetsOutWhileTheWaterEdgeMovesAcrossTheOutlet) {
  const FlowCase reach(
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double y) { return 1.5 * y / 40; },
      [](double x, double) { return x == 0     ? level_codes
                                    : x == 400 ? discharge_codes
                                               : wall_codes; });
  std::string levels = "T SL(2)\ns m\n";
  for (int time = 0; time <= 1800; time += 30)
    levels += compose("{} {F10.6}\n", time, 1.0 + 0.3 * std::sin(2 * std::numbers::pi * time / 900));
  write_file("Q2DIMP", levels);
  const Outcome outcome = reach.run(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = 1800.\n"
      "GRAPHIC PERIOD = 10\nLISTING PERIOD = 1\nMASS BALANCE = YES\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
      "PRESCRIBED ELEVATIONS = 0. ; 1.\nPRESCRIBED FLOWRATES = -3. ; 0.\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_LT(largest_shortfall(outcome, 3), 0.02 * 3);
}

struct RiverOutletRow {
  int treatment;
  double time_step;  ///< s: 5, 25 and 100 give Courant numbers of about 1, 5 and 20 for the gravity wave
  int profile;       ///< of the velocity along the outlet
};

class RiverOutlet : public testing::TestWithParam<RiverOutletRow> {};

// The irregular channel 2000 m by 100 m on a slope of 1e-3, its normal depth of 0.8243 m (Nikuradse 0.04125 m) held at
// x = 0 and 100 m³/s let out at x = 2000, from the uniform flow, for ten hours. The outlet spread the discharge by the
// depth under the water beside each point, as an inlet does, so that a point that rose above its neighbours let out
// less and rose further: with the wave equation its depth alternated from point to point by 0.70 m at a Courant number
// of 1 (0.31 m at 5), and the coupled system's by 7 cm with the profile of the root of the depth; the runs ended
// correctly. The points of the outlet and the row behind them still sit 0.95 to 1.1 % below the normal depth (0.83 % at
// a Courant number of 20 before, where the outlet held), the rest of the channel within 0.02 %.
TEST_P(RiverOutlet, LetsTheUniformFlowOutWithoutASawTooth) {
  constexpr double length = 2000, slope = 1e-3, discharge = 100, normal_depth = 0.8243;
  const RiverOutletRow& row = GetParam();
  const auto bottom = [](double x, double) { return slope * (length - x); };
  const FlowCase channel(irregular_channel(100), bottom, [](double x, double) {
    return x == 0 ? level_codes : x == length ? discharge_codes : wall_codes;
  });
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [](double, double) { return discharge / 100 / normal_depth; }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", [](double, double) { return normal_depth; }},
                        {"BOTTOM          M", bottom}});
  const int period = static_cast<int>(3600 / row.time_step);
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
              "TIME STEP = {F6.1}\nDURATION = 36000.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\nMASS BALANCE = YES\n"
              "PRESCRIBED ELEVATIONS = 0. ; {F8.4}\nPRESCRIBED FLOWRATES = {F6.1} ; 0.\nVELOCITY PROFILES = {} ; 1\n"
              "LAW OF BOTTOM FRICTION = 5\nFRICTION COEFFICIENT = 0.04125\n",
              row.treatment, row.time_step, period, period, slope * length + normal_depth, -discharge, row.profile));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_EQ(results.times.back(), 36000);
  const std::vector<int> outlet = points_at_x(results, length);
  EXPECT_LT(gap_along(results, outlet, "WATER DEPTH").first, 1e-3);
  double departure = 0;
  for (const auto& step : results.steps)
    for (const double depth : step.at("WATER DEPTH"))
      departure = std::max(departure, std::abs(depth / normal_depth - 1));
  EXPECT_LT(departure, 0.015);
  const auto [in, out] = last_fluxes(outcome);
  EXPECT_NEAR(in, discharge, 1e-3 * discharge);
  EXPECT_NEAR(out, discharge, 1e-4 * discharge);
}

std::vector<RiverOutletRow> river_outlets() {
  std::vector<RiverOutletRow> rows;
  for (const int treatment : {1, 2})
    for (const double time_step : {5.0, 25.0, 100.0})
      for (const int profile : {1, 4}) rows.push_back({treatment, time_step, profile});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, RiverOutlet, testing::ValuesIn(river_outlets()),
                         [](const testing::TestParamInfo<RiverOutletRow>& row) {
                           return compose("Treatment{}Step{}Profile{}", row.param.treatment,
                                          static_cast<int>(row.param.time_step), row.param.profile);
                         });

}  // namespace
}  // namespace quirval::test
