// A discharge that leaves the domain through a boundary is let out in full while there is water beside the boundary,
// and the run says so and stops when there is not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "irregular_channel.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

/// A basin 400 m by 40 m of 10 m by 5 m cells, jittered, cut at random and shuffled, with a flat bed, 1 m of water at
/// rest and walls all round but at x = 0, where the discharge leaves: 16,000 m³ in all.
class OutgoingDischarge : public testing::Test {
 protected:
  /// `discharge` m³/s let out for `duration` s, with the keywords `more` besides.
  Outcome drain(double discharge, double duration, const std::string& more = "") const {
    return basin_.run(
        compose("INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = {F7.1}\n"
                "GRAPHIC PERIOD = 10\nLISTING PERIOD = 1\nMASS BALANCE = YES\nPRESCRIBED FLOWRATES = {F6.1}\n"
                "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n{}\n",
                duration, -discharge, more));
  }

  /// The discharge of the liquid-boundaries file `series`, m³/s entering, for `duration` s, with the keywords `more`.
  Outcome follow(const std::string& series, double duration, const std::string& more = "") const {
    write_file("Q2DIMP", "T Q(1)\ns m3/s\n" + series);
    return basin_.run(
        compose("INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = {F7.1}\n"
                "GRAPHIC PERIOD = 10\nLISTING PERIOD = 1\nMASS BALANCE = YES\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
                "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n{}\n",
                duration, more));
  }

 private:
  FlowCase basin_{
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return 0.0; }, [](double x, double) { return x == 0 ? discharge_codes : wall_codes; }};
};

/// The time, s, and the number that follows `text`, of each step of the listing that gives it.
std::vector<std::pair<double, double>> timed_values(const Outcome& outcome, std::string_view text) {
  std::istringstream listing(outcome.listing);
  std::vector<std::pair<double, double>> values;
  double step_time = 0;
  for (std::string line; std::getline(listing, line);) {
    // "TIME:  10.0000 S", and from a minute on "TIME:   1 MIN   0.0000 S  (60.0000 S)".
    if (const std::size_t place = line.find("TIME:");
        line.find(" ITERATION ") != std::string::npos && place != line.npos)
      step_time = std::stod(line.substr(line.find('(') != line.npos ? line.rfind('(') + 1 : place + 5));
    if (const std::size_t place = line.find(text); place != std::string::npos)
      values.emplace_back(step_time, std::stod(line.substr(place + text.size(), 20)));
  }
  return values;
}

/// The time, s, and the volume in the domain, m³, of each water balance of the listing.
std::vector<std::pair<double, double>> volumes(const Outcome& outcome) {
  return timed_values(outcome, "VOLUME IN THE DOMAIN :");
}

/// The last of them.
std::pair<double, double> last_volume(const Outcome& outcome) {
  const auto values = volumes(outcome);
  return values.empty() ? std::pair{0.0, 0.0} : values.back();
}

/// The largest shortfall of the discharge let out, m³/s, in the steps that the listing gives.
double largest_shortfall(const Outcome& outcome, double discharge) {
  double largest = 0.0;
  for (const auto& [time, flux] : timed_values(outcome, "FLUX BOUNDARY    1:"))
    largest = std::max(largest, discharge + flux);
  return largest;
}

struct DrainRow {
  const char* name;
  double discharge;  ///< m³/s leaving
  double duration;   ///< s
  const char* keywords;
  bool runs_out;
};

/// The keywords of the finite volumes by each scheme, at the steps that their Courant number allows.
constexpr const char* kinetic = "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 1";
constexpr const char* second_order_kinetic =
    "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 2";
constexpr const char* roe = "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 0";
constexpr const char* zokagoa = "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 3";
constexpr const char* tchamen = "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 4";
constexpr const char* hllc = "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 5";
constexpr const char* waf = "EQUATIONS = 'SAINT-VENANT VF'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 6";

class DrainingBasin : public OutgoingDischarge, public testing::WithParamInterface<DrainRow> {};

// 5 m³/s for ten minutes take 3,000 m³ of the 16,000. 20 m³/s would empty the basin in 800 s, but the water far from
// the outlet cannot follow: from about 360 s the points of the outlet run dry, and the run stops at the first step
// whose treatment of negative depths takes 2 % of what the propagation let out, saying so; the results written until
// then stay readable. Until then every step lets out what is asked, but the last few as its water runs out, and the
// water that the basin loses is what left. The boundary's share 1 − θu took the last step's velocities, made for the
// last step's depths, with the new ones: as the outlet was drawn down it let out 0.55 + 0.45 times the ratio of its new
// depth to its old, down to 19.0 of the 20 m³/s (5 % short) in the steps before the stop, and to 15.6 (22 %) with the
// coupled system; its first step, from rest, let out 0.55 of the discharge. The finite volumes let out less and less,
// down to 2.4 of the 20 m³/s by 1200 s, as the cells beside the outlet ran dry, and ended the run correctly (kinetic,
// HLLC), or stopped asking for a velocity profile (Roe, Zokagoa).
TEST_P(DrainingBasin, LetsOutTheDischargeWhileTheWaterLasts) {
  const DrainRow& row = GetParam();
  const Outcome outcome = drain(row.discharge, row.duration, row.keywords);
  const auto [time, volume] = last_volume(outcome);
  // In the last seconds before the stop, as the outlet's points fall to a few centimetres, the treatment of negative
  // depths, or the cells, may let out less than what stops the run.
  std::vector<double> shortfall, before_the_last_seconds;
  for (const auto& [step_time, flux] : timed_values(outcome, "FLUX BOUNDARY    1:")) {
    shortfall.push_back(row.discharge + flux);
    if (!row.runs_out || step_time < time - 10) before_the_last_seconds.push_back(row.discharge + flux);
  }
  ASSERT_GT(before_the_last_seconds.size(), 10U) << outcome.tail();
  EXPECT_LT(std::ranges::max(shortfall), 0.02 * row.discharge) << outcome.tail();
  EXPECT_LT(std::ranges::max(before_the_last_seconds), 0.005 * row.discharge) << outcome.tail();
  // The finite volumes list each step at the time of its start.
  const auto listed = volumes(outcome);
  const double end = std::string_view(row.keywords).find("SAINT-VENANT VF") == std::string_view::npos
                         ? time
                         : 2 * time - listed[listed.size() - 2].first;
  EXPECT_NEAR(volume, 16000 - row.discharge * end, 1e-3 * row.discharge * end) << end;
  if (!row.runs_out) {
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_EQ(time, row.duration);
    return;
  }
  ASSERT_FALSE(outcome.correct()) << outcome.tail();
  EXPECT_NE(outcome.status, 0);
  EXPECT_TRUE(outcome.says("LETS OUT ONLY")) << outcome.tail();
  EXPECT_TRUE(outcome.says("THE WATER BESIDE IT HAS RUN OUT")) << outcome.tail();
  EXPECT_FALSE(outcome.says("GIVE A VELOCITY PROFILE")) << outcome.tail();
  EXPECT_GT(time, 300);

  const Results results = read_results();
  ASSERT_FALSE(results.times.empty());
  EXPECT_GT(results.times.back(), 300);
  EXPECT_LT(results.times.back(), 800);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DrainingBasin,
    testing::Values(DrainRow{"WhatTheBasinHolds", 5, 600, "", false}, DrainRow{"UntilItRunsOut", 20, 1200, "", true},
                    DrainRow{"UntilItRunsOutCoupled", 20, 1200, "TREATMENT OF THE LINEAR SYSTEM = 1", true},
                    DrainRow{"UntilItRunsOutLongSteps", 20, 1200, "TIME STEP = 5.", true},
                    DrainRow{"WhatTheBasinHoldsLongStepsCoupled", 5, 600,
                             "TIME STEP = 10.\nTREATMENT OF THE LINEAR SYSTEM = 1", false},
                    DrainRow{"WhatTheBasinHoldsKinetic", 5, 600, kinetic, false},
                    DrainRow{"UntilItRunsOutKinetic", 20, 1200, kinetic, true},
                    DrainRow{"UntilItRunsOutSecondOrderKinetic", 20, 1200, second_order_kinetic, true},
                    DrainRow{"UntilItRunsOutRoe", 20, 1200, roe, true},
                    DrainRow{"UntilItRunsOutZokagoa", 20, 1200, zokagoa, true},
                    DrainRow{"UntilItRunsOutTchamen", 20, 1200, tchamen, true},
                    DrainRow{"UntilItRunsOutHllc", 20, 1200, hllc, true}),
    [](const testing::TestParamInfo<DrainRow>& row_info) { return std::string(row_info.param.name); });

struct BeyondRow {
  const char* name;
  const char* keywords;
};

class DischargeBeyondTheCells : public OutgoingDischarge, public testing::WithParamInterface<BeyondRow> {};

// 150 m³/s asked of the basin's 1 m of still water. A face can pass no more than the critical flow of the rarefaction
// that leaves its cell, ((un + 2c)/3)³/g a metre, 8/27 √g h^(3/2) from rest: 37.1 m³/s along the 40 m of the outlet.
// The run must stop at once saying so, with the water where it was: no depth below zero, and no water faster than the
// 2√(g h) that a rarefaction from still water reaches.
TEST_P(DischargeBeyondTheCells, StopsAtOnceSayingSo) {
  constexpr double g = 9.81, width = 40, depth = 1;
  const double critical_outflow = width * 8.0 / 27.0 * std::sqrt(g * depth) * depth;
  const Outcome outcome = drain(150, 600, std::string(GetParam().keywords) + "\nGRAPHIC PERIOD = 1");
  double largest = 0;
  for (const auto& [time, flux] : timed_values(outcome, "FLUX BOUNDARY    1:")) largest = std::max(largest, -flux);
  EXPECT_LE(largest, critical_outflow * (1 + 1e-9));
  ASSERT_FALSE(outcome.correct()) << outcome.tail();
  EXPECT_NE(outcome.status, 0);
  ASSERT_TRUE(outcome.says("THE WATER BESIDE IT HAS RUN OUT")) << outcome.tail();
  EXPECT_LE(outcome.value_after("LETS OUT ONLY"), critical_outflow * (1 + 1e-9));

  const Results results = read_results();
  ASSERT_FALSE(results.times.empty());
  double shallowest = depth, fastest = 0;
  for (const auto& step : results.steps) {
    const auto& h = step.at("WATER DEPTH");
    const auto& u = step.at("VELOCITY U");
    const auto& v = step.at("VELOCITY V");
    shallowest = std::min(shallowest, std::ranges::min(h));
    for (std::size_t i = 0; i < h.size(); ++i) fastest = std::max(fastest, std::hypot(u[i], v[i]));
  }
  EXPECT_GE(shallowest, 0.0);
  EXPECT_LE(fastest, 2 * std::sqrt(g * depth));
}

INSTANTIATE_TEST_SUITE_P(Rows, DischargeBeyondTheCells,
                         testing::Values(BeyondRow{"Roe", roe}, BeyondRow{"Zokagoa", zokagoa},
                                         BeyondRow{"Tchamen", tchamen}, BeyondRow{"Hllc", hllc}, BeyondRow{"Waf", waf}),
                         [](const testing::TestParamInfo<BeyondRow>& row) { return std::string(row.param.name); });

// A discharge that turns within 11 s from 5 m³/s entering to 5 m³/s leaving, through 1 m of water that never runs
// short. In the step in which it first leaves, the boundary still takes water in by the share 1 − θu of the last
// step's velocities, and the treatment of negative depths leaves that as it is: the run stopped there, 106 s in,
// saying that the boundary let out only −0.357 m³/s of the 0.455 prescribed and that the water had run out.
TEST_F(OutgoingDischarge, LetsOutADischargeThatTurnsFromEnteringToLeaving) {
  const Outcome outcome = follow("0 5\n100 5\n111 -5\n100000 -5\n", 600);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    1:"), -5, 0.02 * 5);
}

struct TurningRow {
  double time_step;   ///< s
  double before;      ///< m³: the largest error of the volume when the share 1 − θu took the last step's velocities
  int treatment = 2;  ///< of the linear system
};

class TurningDischarge : public OutgoingDischarge, public testing::WithParamInterface<TurningRow> {};

// 20 sin(2πt / 600) m³/s, entering for five minutes then leaving for five, for two periods: the basin holds 16,000 m³
// plus what has entered. Each step lets through θu of the discharge prescribed at its end and 1 − θu of that at its
// start, in and out alike, so that the volume follows that sum to a fraction of a cubic metre and the discharge's own
// integral as closely as the weighting in time allows (2.1, 11.9 and 49 m³ at 2, 10 and 30 s steps, with either
// treatment of the linear system). When the share 1 − θu took the last step's velocities as they stood, the outlet let
// out too little by the ratio of its depths, and in the step at whose end the discharge was nil no water passed at all:
// the volume was off by up to 4.9, 27 and 107 m³.
TEST_P(TurningDischarge, FollowsTheVolumeThatTheDischargeBringsAndTakes) {
  constexpr double amplitude = 20, period = 600, duration = 1200, theta = 0.55;
  const TurningRow& row = GetParam();
  const auto discharge = [&](double time) { return amplitude * std::sin(2 * std::numbers::pi * time / period); };
  const auto brought = [&](double time) {
    return amplitude * period / (2 * std::numbers::pi) * (1 - std::cos(2 * std::numbers::pi * time / period));
  };
  std::string series;
  for (int time = 0; time <= duration + 60; time += 2) series += compose("{} {F12.6}\n", time, discharge(time));
  const Outcome outcome =
      follow(series, duration,
             compose("TIME STEP = {F5.1}\nTREATMENT OF THE LINEAR SYSTEM = {}", row.time_step, row.treatment));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const auto listed = volumes(outcome);
  ASSERT_EQ(std::ssize(listed), std::lround(duration / row.time_step));
  double weighted = 16000, error = 0, time = 0;
  for (const auto& [listed_time, volume] : listed) {
    weighted += row.time_step * (theta * discharge(time + row.time_step) + (1 - theta) * discharge(time));
    time += row.time_step;
    ASSERT_NEAR(listed_time, time, 1e-6);
    EXPECT_NEAR(volume, weighted, 0.5) << time;
    error = std::max(error, std::abs(volume - 16000 - brought(time)));
  }
  EXPECT_LT(error, 0.5 * row.before);
}

INSTANTIATE_TEST_SUITE_P(Rows, TurningDischarge,
                         testing::Values(TurningRow{2, 4.9}, TurningRow{10, 27}, TurningRow{30, 107},
                                         TurningRow{10, 27, 1}, TurningRow{30, 106, 1}),
                         [](const testing::TestParamInfo<TurningRow>& row_info) {
                           return compose("Step{}Treatment{}", static_cast<int>(row_info.param.time_step),
                                          row_info.param.treatment);
                         });

struct BankRow {
  const char* name;
  const char* keywords;
  double bound;  ///< of the shortfall, over the discharge
};

class OutgoingDischargeBesideABank : public testing::TestWithParam<BankRow> {};

// A reach 400 m by 40 m whose bed rises by 1.5 m across it: a tide of 0.3 m about 1 m, with a period of 15 minutes,
// at x = 0, and 3 m³/s let out at x = 400, where the water's edge moves across the outlet with the tide. There the
// treatment of negative depths takes from the point at the edge up to 0.74 % of what a step lets out, while the reach
// never runs short: the run stopped 22 s in, at a shortfall of 0.7 %, saying that the water had run out. The finite
// volumes share the discharge by the depth of each cell, and at low water the shallowest wet cell cannot let its share
// out: the faces beside it then take what it cannot. Each let out only what its own cell could, and the boundary up to
// 0.44 % (Roe), 0.80 % (HLLC), 2.1 % (kinetic) less than the discharge.
TEST_P(OutgoingDischargeBesideABank, LetsOutWhileTheWaterEdgeMovesAcrossTheOutlet) {
  const BankRow& row = GetParam();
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
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n" +
      std::string(row.keywords) + "\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_LT(largest_shortfall(outcome, 3), row.bound * 3);
}

INSTANTIATE_TEST_SUITE_P(Rows, OutgoingDischargeBesideABank,
                         testing::Values(BankRow{"FiniteElements", "", 0.02}, BankRow{"Kinetic", kinetic, 1e-6},
                                         BankRow{"SecondOrderKinetic", second_order_kinetic, 1e-6},
                                         BankRow{"Roe", roe, 1e-6}, BankRow{"Hllc", hllc, 1e-6}),
                         [](const testing::TestParamInfo<BankRow>& row) { return std::string(row.param.name); });

struct TwoOutletsRow {
  const char* name;
  const char* keywords;
};

class TwoOutlets : public testing::TestWithParam<TwoOutletsRow> {};

// The basin with a discharge leaving at each end, 10 m³/s through liquid boundary 1 and 6 through the other, over a
// bed that rises by 0.5 m across the outlets and by 0.2 m along the basin. The schemes whose flux through a face is
// bounded by what its cell's state can pass let out, once no factor of the velocities gives the whole discharge, the
// most that the faces can; that falls by a fraction of a percent from step to step as the water beside the outlet runs
// short, so the run stops at the first step that lets out less than 98 %, having let out the discharges until then.
// Faces left with their own shares in that step would let out some 8 % less than they can, and stop the run while the
// outlet could still pass all but a few thousandths.
TEST_P(TwoOutlets, EachLetsOutItsDischargeUntilItsWaterRunsOut) {
  const FlowCase basin(
      triangulate({.nx = 40, .ny = 8, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double y) { return 0.5 * y / 40 + 0.0005 * x; },
      [](double x, double) { return x == 0 || x == 400 ? discharge_codes : wall_codes; });
  const Outcome outcome = basin.run(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 1.\nTIME STEP = 2.\nDURATION = 1500.\n"
      "GRAPHIC PERIOD = 100\nLISTING PERIOD = 1\nMASS BALANCE = YES\nPRESCRIBED FLOWRATES = -10. ; -6.\n"
      "LAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nEQUATIONS = 'SAINT-VENANT VF'\n"
      "VARIABLE TIME STEP = YES\n" +
      std::string(GetParam().keywords) + "\n");
  ASSERT_FALSE(outcome.correct()) << outcome.tail();
  EXPECT_NE(outcome.status, 0);
  ASSERT_TRUE(outcome.says("DEBIMP : BOUNDARY NUMBER      1 LETS OUT ONLY")) << outcome.tail();
  const double let_out = outcome.value_after("LETS OUT ONLY");
  EXPECT_LT(let_out, 0.98 * 10);
  EXPECT_GT(let_out, 0.97 * 10);
  const auto first = timed_values(outcome, "FLUX BOUNDARY    1:"),
             second = timed_values(outcome, "FLUX BOUNDARY    2:");
  ASSERT_GT(first.size(), 100U);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t step = 0; step < first.size(); ++step) {
    ASSERT_NEAR(first[step].second, -10, 0.02 * 10) << first[step].first;
    ASSERT_NEAR(second[step].second, -6, 1e-6 * 6) << second[step].first;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TwoOutlets,
                         testing::Values(TwoOutletsRow{"Kinetic", "FINITE VOLUME SCHEME = 1"},
                                         TwoOutletsRow{"SecondOrderKinetic", "FINITE VOLUME SCHEME = 2"},
                                         TwoOutletsRow{"Hllc", "FINITE VOLUME SCHEME = 5"},
                                         TwoOutletsRow{"Waf", "FINITE VOLUME SCHEME = 6"}),
                         [](const testing::TestParamInfo<TwoOutletsRow>& row) { return std::string(row.param.name); });

struct RiverOutletRow {
  int treatment;
  double time_step;  ///< s: 5, 25 and 100 give Courant numbers of about 1, 5 and 20 for the gravity wave
  int profile;       ///< of the velocity along the outlet
};

class RiverOutlet : public testing::TestWithParam<RiverOutletRow> {};

/// The depth at which a discharge of `unit_discharge` m²/s flows uniformly down a `slope` on a bed of sand roughness
/// `roughness`, m, by Nikuradse's law: g s = (κ / ln(11.036 h / ks))² q² / h³, with κ = 0.4.
double nikuradse_normal_depth(double unit_discharge, double slope, double roughness) {
  const auto excess = [&](double depth) {
    const double profile = 0.4 / std::log(11.036 * depth / roughness);
    return profile * profile * unit_discharge * unit_discharge / (depth * depth * depth) - 9.81 * slope;
  };
  double low = 0.1, high = 10;  // the friction falls with the depth
  for (int halving = 0; halving < 60; ++halving) {
    const double middle = 0.5 * (low + high);
    (excess(middle) > 0 ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

// The irregular channel 2000 m by 100 m on a slope of 1e-3, its normal depth (Nikuradse 0.04125 m) held at x = 0 and
// 100 m³/s let out at x = 2000, from the uniform flow, for ten hours. The outlet spread the discharge by the depth
// under the water beside each point, as an inlet does, so that a point that rose above its neighbours let out less and
// rose further: with the wave equation its depth alternated from point to point by 0.70 m at a Courant number of 1
// (0.31 m at 5), and the coupled system's by 7 cm with the profile of the root of the depth; the runs ended correctly.
// With the level upstream and the discharge downstream, the level lets in what its depth carries, and any shortfall
// drains the reach, towards the drawdown that carries the outlet's discharge from that level. Held at 0.8243 m, the
// normal depth to four figures and 2.5e-5 m short of it, the level let in 99.995 m³/s, and the last 200 m fell by 0.11
// % an hour, 1.1 % at the outlet after ten hours, at every step, cell size and treatment. Hence the normal depth in
// full here.
TEST_P(RiverOutlet, LetsTheUniformFlowOutWithoutASawTooth) {
  constexpr double length = 2000, slope = 1e-3, discharge = 100, roughness = 0.04125;
  static const double normal_depth = nikuradse_normal_depth(discharge / 100, slope, roughness);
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
  const Outcome outcome = channel.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nTREATMENT OF THE LINEAR SYSTEM = {}\n"
      "TIME STEP = {F6.1}\nDURATION = 36000.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = {}\nMASS BALANCE = YES\n"
      "PRESCRIBED ELEVATIONS = 0. ; {F12.8}\nPRESCRIBED FLOWRATES = {F6.1} ; 0.\nVELOCITY PROFILES = {} ; 1\n"
      "LAW OF BOTTOM FRICTION = 5\nFRICTION COEFFICIENT = {}\n",
      row.treatment, row.time_step, period, period, slope * length + normal_depth, -discharge, row.profile, roughness));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  ASSERT_EQ(results.times.back(), 36000);
  const std::vector<int> outlet = points_at_x(results, length);
  EXPECT_LT(gap_along(results, outlet, "WATER DEPTH").first, 1e-3);
  double departure = 0;
  for (const auto& step : results.steps)
    for (const double depth : step.at("WATER DEPTH"))
      departure = std::max(departure, std::abs(depth / normal_depth - 1));
  EXPECT_LT(departure, 5e-4);
  const auto [in, out] = last_fluxes(outcome);
  EXPECT_NEAR(in, discharge, 1e-5 * discharge);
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
