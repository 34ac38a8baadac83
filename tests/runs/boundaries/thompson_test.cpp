// Thompson's boundaries, which let waves out: a pulse that leaves a channel, and the level that they hold meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <sstream>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double g = 9.81, still_depth = 5;

Field flat(double value) {
  return [value](double, double) { return value; };
}

/// 2000 by 100 m, 5 m deep, with a wall all round but in the east, where `east` holds: at its two end points too,
/// unless `walled_corners`.
FlowCase thompson_channel(const BoundaryCodes& east, const std::function<BoundaryCodes(double x)>& west = {},
                          bool walled_corners = false) {
  return FlowCase(
      triangulate({.nx = 100, .ny = 5, .dx = 20, .dy = 20, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      flat(-still_depth), [=](double x, double y) {
        if (x == 2000) return walled_corners && (y == 0 || y == 100) ? wall_codes : east;
        return x == 0 && west ? west(x) : wall_codes;
      });
}

Results run_thompson(const FlowCase& channel, int treatment, int steps, const std::string& steering) {
  const Outcome outcome = channel.run(compose(
      "TREATMENT OF THE LINEAR SYSTEM = {}\nLAW OF BOTTOM FRICTION = 0\nTIME STEP = 2.\nNUMBER OF TIME STEPS = {}\n"
      "GRAPHIC PERIOD = 25\nLIQUID BOUNDARY OPTIONS = 2\n{}",
      treatment, steps, steering));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return read_results();
}

/// Of the wave above still water at level 0: ½ g η² + ½ h |u|² over the channel.
double wave_energy(const FlowCase& channel, const std::map<std::string, std::vector<double>>& step) {
  std::vector<double> density;
  for (std::size_t p = 0; p < step.at("FREE SURFACE").size(); ++p) {
    const double eta = step.at("FREE SURFACE")[p], u = step.at("VELOCITY U")[p], v = step.at("VELOCITY V")[p];
    density.push_back(0.5 * g * eta * eta + 0.5 * step.at("WATER DEPTH")[p] * (u * u + v * v));
  }
  return channel.integral(density);
}

constexpr double pulse_length = 100;  // m, to exp(−1) of its height

/// A pulse of 0.1 m in the middle of the channel, running east at the speed of long waves, as the previous computation.
void write_leaving_pulse(const FlowCase& channel) {
  const auto pulse = [](double x) { return 0.1 * std::exp(-std::pow((x - 1000) / pulse_length, 2)); };
  channel.write_fields(
      "Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double) { return pulse(x) * std::sqrt(g / still_depth); }},
                 {"VELOCITY V      M/S", flat(0)},
                 {"WATER DEPTH     M", [&](double x, double) { return still_depth + pulse(x); }},
                 {"BOTTOM          M", flat(-still_depth)}});
}

struct Exit {
  BoundaryCodes codes;
  std::string values;
  int treatment;
};

// A 0.1 m pulse runs east at the speed of long waves, and leaves by 300 s. Held at the level of the moment, a
// prescribed level alone threw 70 % of its energy back, upside down.
TEST(ThompsonBoundary, LetsAPulseOutWithALevelOrWithALevelAndAVelocity) {
  for (const auto& [codes, values, treatment] :
       {Exit{level_codes, "", 1}, Exit{level_codes, "", 2}, Exit{{5, 6, 6, 4}, "PRESCRIBED VELOCITIES = 0.", 1},
        Exit{{5, 6, 6, 4}, "PRESCRIBED VELOCITIES = 0.", 2}}) {
    const std::string row = compose("codes {} {} {}, treatment {}", codes[0], codes[1], codes[2], treatment);
    const FlowCase channel = thompson_channel(codes);
    write_leaving_pulse(channel);
    const Results results = run_thompson(
        channel, treatment, 300,
        "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nPRESCRIBED ELEVATIONS = 0.\n" + values);
    const double start = wave_energy(channel, results.steps.front());
    for (std::size_t step = 0; step < results.steps.size(); ++step) {
      if (results.times[step] < 300) continue;
      EXPECT_LT(wave_energy(channel, results.steps[step]), 0.05 * start) << row << " at " << results.times[step];
      EXPECT_LT(std::ranges::max(results.steps[step].at("FREE SURFACE"), {}, [](double z) { return std::abs(z); }),
                0.01)
          << row << " at " << results.times[step];
    }
  }
}

struct Reflection {
  int option;   // of the east boundary, whose level is held at 0
  double step;  // s
};

// A level held at a boundary sends back, upside down, every wave that reaches it: what the water beyond a Thompson
// level lets through is only what its velocity, the boundary's own averaged over five minutes, does not follow. In the
// linear waves of a channel, the water beyond moving at F (ω) times the boundary's velocity sends back R = F / (2 − F)
// of a wave: all of it where F = 1, as for a level held outright; for the pulse here, of e-folding length σ, the share
// of its energy ∫ |R|² |P|² / ∫ |P|², |P (ω)|² = exp(−ω² σ² / 2c²), about 0.63 σ / (c × 300 s) for the mean. Neither
// the time step nor the mesh enters. The weights of the new time are ½, so that the channel itself keeps the energy.
TEST(ThompsonBoundary, SendsBackOfALeavingPulseWhatItsMeanFlowFollows) {
  constexpr double averaging = 300, end = 600;
  const double c = std::sqrt(g * still_depth);
  for (const Reflection& reflection : {Reflection{2, 2}, Reflection{2, 0.5}, Reflection{1, 2}}) {
    const auto [option, step] = reflection;
    const std::string row = compose("option {}, time step {} s", option, step);
    // The mean, brought forward at the start of each step by step / averaging of the way, is what the next step's
    // water beyond moves with: F = a / (z − 1 + a), z = exp(i ω step), a = step / averaging.
    const auto sent_back = [option = option, step = step](double omega) {
      if (option == 1) return 1.0;
      const double a = step / averaging;
      const std::complex<double> f = a / (std::polar(1.0, omega * step) - 1.0 + a);
      return std::norm(f / (2.0 - f));
    };
    double share = 0, total = 0;
    for (double omega = 0, d = 1e-5; omega < 20 * c / pulse_length; omega += d) {
      const double spectrum = std::exp(-std::pow(omega * pulse_length / c, 2) / 2);
      share += sent_back(omega) * spectrum * d;
      total += spectrum * d;
    }
    const double expected = share / total;

    const FlowCase channel = thompson_channel(level_codes);
    write_leaving_pulse(channel);
    const Results results = run_thompson(
        channel, 2, static_cast<int>(end / step),
        compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nPRESCRIBED ELEVATIONS = 0.\n"
                "TIME STEP = {}\nGRAPHIC PERIOD = {}\nLIQUID BOUNDARY OPTIONS = {}\n"
                "IMPLICITATION FOR DEPTH = 0.5\nIMPLICITATION FOR VELOCITY = 0.5",
                step, static_cast<int>(end / step), option));
    ASSERT_EQ(results.times.back(), end) << row;
    const double left = wave_energy(channel, results.steps.back()) / wave_energy(channel, results.steps.front());
    EXPECT_NEAR(left, expected, 0.25 * expected) << row;
  }
}

struct TideStep {
  double step;  // s
  int treatment;
};

constexpr double m2_period = 44712;  // s
const double m2_omega = 2 * std::numbers::pi / m2_period;

/// A basin 20 km long, 2 km wide and 5 m deep in cells of 250 m, walled but at its mouth in the west, where `mouth`
/// holds.
FlowCase m2_basin(const BoundaryCodes& mouth) {
  return {
      triangulate({.nx = 80, .ny = 8, .dx = 250, .dy = 250, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      flat(-still_depth), [mouth](double x, double) { return x == 0 ? mouth : wall_codes; }};
}

/// Three tides from rest at mid-tide, under friction, the mouth's values from the liquid-boundaries file.
Results run_m2_tide(const FlowCase& basin, const TideStep& tide, int option, int graphic_period) {
  const Outcome outcome = basin.run(
      compose("TREATMENT OF THE LINEAR SYSTEM = {}\nTIME STEP = {}\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\n"
              "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\nLAW OF BOTTOM FRICTION = 3\n"
              "FRICTION COEFFICIENT = 40.\nVELOCITY DIFFUSIVITY = 1.\nLIQUID BOUNDARY OPTIONS = {}\n"
              "PRESCRIBED ELEVATIONS = 0.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'",
              tide.treatment, tide.step, static_cast<int>(3 * m2_period / tide.step), graphic_period, option));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return read_results();
}

/// The mouth's largest departure from the tide held there, from the second tide on: the start from rest at mid-tide
/// sets the basin swinging for a tide.
double m2_mouth_departure(const Results& results) {
  double off = 0;
  for (std::size_t s = 0; s < results.steps.size(); ++s) {
    if (results.times[s] < m2_period) continue;
    for (std::size_t p = 0; p < results.x.size(); ++p)
      if (results.x[p] == 0)
        off = std::max(off, std::abs(results.steps[s].at("FREE SURFACE")[p] - std::sin(m2_omega * results.times[s])));
  }
  return off;
}

std::string m2_levels() {
  std::string series = "T SL(1)\ns m\n";
  for (int j = 0; j <= 1400; ++j) series += compose("{} {}\n", 100 * j, std::sin(m2_omega * 100 * j));
  return series;
}

// An M2 tide of 1 m held at the mouth of the basin above, for three tides. The current through the mouth, some 0.6
// m/s, changes over the five minutes whose mean the water beyond moves with, or over a step where that is longer, and
// the level at the mouth strays from the one held by √(h / g) times that change: the level could be held closer only
// by sending back more of the waves that leave (the test above).
TEST(ThompsonBoundary, HoldsAnM2TideWithinWhatItsMeanFlowLags) {
  constexpr double length = 20000, averaging = 300;
  const double k = m2_omega / std::sqrt(g * still_depth);
  // The current at the mouth of a basin that fills as a quarter of a standing wave, without friction.
  const double current = length * m2_omega / still_depth * std::tan(k * length) / (k * length);
  for (const TideStep& tide : {TideStep{60, 2}, TideStep{60, 1}, TideStep{300, 2}, TideStep{300, 1}}) {
    const std::string row = compose("time step {} s, treatment {}", tide.step, tide.treatment);
    const double lag = std::max(averaging, tide.step);
    const double bound = 2 * std::sqrt(still_depth / g) * current * m2_omega * lag / std::hypot(1.0, m2_omega * lag);
    const FlowCase basin = m2_basin(level_codes);
    write_file("Q2DIMP", m2_levels());
    EXPECT_LT(m2_mouth_departure(run_m2_tide(basin, tide, 2, static_cast<int>(600 / tide.step))), bound) << row;
  }
}

// The same tide given with its current, as a larger model or a survey gives it, here the current of the level held
// outright: through codes 5 6 6 the water beyond moves with the tide's own current, the level holds within 6 mm at
// steps of one and five minutes, and a leaving wave finds nothing that sends it back (the pulse above, 5 6 6).
TEST(ThompsonBoundary, HoldsAnM2TideGivenWithItsCurrent) {
  for (const TideStep& tide : {TideStep{60, 2}, TideStep{60, 1}, TideStep{300, 2}}) {
    const std::string row = compose("time step {} s, treatment {}", tide.step, tide.treatment);
    std::string series = "T SL(1) VIT(1)\ns m m/s\n";
    {
      const FlowCase held = m2_basin(level_codes);
      write_file("Q2DIMP", m2_levels());
      const Results results = run_m2_tide(held, tide, 1, 1);
      for (std::size_t s = 0; s < results.steps.size(); ++s) {
        double inflow = 0;
        int points = 0;
        for (std::size_t p = 0; p < results.x.size(); ++p)
          if (results.x[p] == 0) {
            inflow += results.steps[s].at("VELOCITY U")[p];
            ++points;
          }
        series += compose("{} {} {}\n", results.times[s], std::sin(m2_omega * results.times[s]), inflow / points);
      }
    }
    const FlowCase basin = m2_basin({5, 6, 6, 4});
    write_file("Q2DIMP", series);
    EXPECT_LT(m2_mouth_departure(run_m2_tide(basin, tide, 2, 1)), 0.006) << row;
  }
}

// A river of 0.2 m/s flows out. A boundary that only let waves out would keep the level 0.14 m above the one
// prescribed, where the inflow's first wave left it; one that held the level of the moment would send that wave back,
// and the channel would still sway by 6 cm at the end. Where the boundary's end points are walls, the segments beside
// them let the river out too: with the velocity falling to nothing at the wall, the river ran up to 0.12 m/s off and
// its level 5.5 mm.
TEST(ThompsonBoundary, HoldsTheLevelOfARiverThatFlowsOut) {
  for (const bool walled_corners : {false, true}) {
    for (const int treatment : {1, 2}) {
      const std::string row = compose("treatment {}{}", treatment, walled_corners ? ", walled corners" : "");
      const FlowCase channel = thompson_channel(
          level_codes, [](double) { return discharge_codes; }, walled_corners);
      const Results results =
          run_thompson(channel, treatment, 1500,
                       "TIME STEP = 4.\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 0.\n"
                       "PRESCRIBED ELEVATIONS = 0.;0.\nPRESCRIBED FLOWRATES = 0.;100.\nLIQUID BOUNDARY OPTIONS = 2;1");
      for (std::size_t p = 0; p < results.x.size(); ++p) {
        EXPECT_NEAR(results.last("FREE SURFACE")[p], 0, 0.001) << row;
        EXPECT_NEAR(results.last("VELOCITY U")[p], 0.2, 0.005) << row;
      }
    }
  }
}

struct Tide {
  double period, amplitude, step;  // s, m, s
  int treatment;
};

// A tide enters a basin 2 km long through a level boundary, from high water at rest, and turns at low water. The water
// beyond moves with the mean velocity of a few minutes, so the level at the boundary lags by √(h / g) times what that
// mean lags of the current, which the basin's filling sets: at most 2 mm in a tide of 12.4 hours and 0.5 m, 9 cm in
// one of two hours and 1 m. At a Courant number of 40 the waves had followed a current that had turned, ran back
// within a cell of the boundary at slack water, and the run blew up there. Now no speed exceeds the tide's current at
// the mouth by more than a fifth.
TEST(ThompsonBoundary, HoldsATideThroughItsSlackWaters) {
  constexpr double length = 2000, tau = 300;
  for (const auto& [period, amplitude, step, treatment] :
       {Tide{44640, 0.5, 62, 2}, Tide{44640, 0.5, 114, 2}, Tide{44640, 0.5, 114, 1}, Tide{21600, 0.5, 108, 2},
        Tide{7200, 1.0, 36, 2}}) {
    const std::string row =
        compose("period {} s, {} m, time step {} s, treatment {}", period, amplitude, step, treatment);
    const double omega = 2 * std::numbers::pi / period, k = omega / std::sqrt(g * still_depth);
    const auto tide = [omega, a = amplitude](double t) { return a * std::cos(omega * t); };
    // The current at the mouth of a basin that fills as a quarter of a standing wave, and the level's lag.
    const double current = length * amplitude * omega / still_depth * std::tan(k * length) / (k * length);
    const double lag = std::sqrt(still_depth / g) * current * omega * tau / std::hypot(1.0, omega * tau);

    const FlowCase channel = thompson_channel(level_codes);
    std::string series = "T SL(1)\ns m\n";
    for (int j = 0; j <= 300; ++j) series += compose("{} {}\n", j * period / 200, tide(j * period / 200));
    write_file("Q2DIMP", series);
    const Results results =
        run_thompson(channel, treatment, static_cast<int>(0.75 * period / step),
                     compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
                             "INITIAL ELEVATION = {}\nPRESCRIBED ELEVATIONS = 0.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'",
                             step, std::max(1, static_cast<int>(600 / step)), amplitude));
    for (std::size_t s = 0; s < results.steps.size(); ++s) {
      const double t = results.times[s];
      if (t < period / 4) continue;
      const auto& fields = results.steps[s];
      for (std::size_t p = 0; p < results.x.size(); ++p) {
        EXPECT_LT(std::hypot(fields.at("VELOCITY U")[p], fields.at("VELOCITY V")[p]), 2 * current)
            << row << " at " << t << " s, (" << results.x[p] << ", " << results.y[p] << ")";
        if (results.x[p] == length) {
          EXPECT_NEAR(fields.at("FREE SURFACE")[p], tide(t), 2 * lag) << row << " at " << t;
        }
      }
    }
  }
}

struct Rise {
  double length, step;  // m, s
  int treatment;
};

// A level that rises by 0.5 m over an hour, as a storm surge does, at the end of a basin. While it rises the water
// flows in at a steady L / h times its rate, and the water beyond only follows that current over its time scale: at the
// start of the rise the level lags by at most √(h / g) times that current, 4 cm in 2 km and 5 m of depth, and the lag
// then fades. Its end sets the same lag the other way. Nothing drives a current along the boundary, and one that grew
// there, at each turn of the current through it, had put the level 6 cm off. Nor does a wiggle grow beside the
// boundary at a Courant number of about 2, where the outgoing wave starts two cells inside: no speed exceeds twice the
// current of the rise, where the boundary's own node-to-node part had grown to ten times it.
TEST(ThompsonBoundary, HoldsALevelThatRisesOverAnHour) {
  constexpr double rise = 0.5, duration = 3600;
  const auto level = [&](double t) { return rise * std::min(t / duration, 1.0); };
  for (const auto& [length, step, treatment] :
       {Rise{2000, 5, 1}, Rise{2000, 5, 2}, Rise{2000, 6, 1}, Rise{2000, 6, 2}}) {
    const std::string row = compose("{} m, time step {} s, treatment {}", length, step, treatment);
    const FlowCase channel = thompson_channel(level_codes);
    std::string series = "T SL(1)\ns m\n";
    for (int k = 0; k <= 200; ++k) series += compose("{} {}\n", 60 * k, level(60 * k));
    write_file("Q2DIMP", series);
    const Results results =
        run_thompson(channel, treatment, static_cast<int>(2 * duration / step),
                     compose("TIME STEP = {}\nGRAPHIC PERIOD = {}\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
                             "INITIAL ELEVATION = 0.\nPRESCRIBED ELEVATIONS = 0.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'",
                             step, static_cast<int>(60 / step)));
    const double current = length / still_depth * rise / duration, lag = std::sqrt(still_depth / g) * current;
    for (std::size_t s = 0; s < results.steps.size(); ++s) {
      const double t = results.times[s];
      for (std::size_t p = 0; p < results.x.size(); ++p) {
        EXPECT_LT(std::hypot(results.steps[s].at("VELOCITY U")[p], results.steps[s].at("VELOCITY V")[p]), 2 * current)
            << row << " at " << t << " s, (" << results.x[p] << ", " << results.y[p] << ")";
        if (results.x[p] != length) continue;
        EXPECT_LT(std::abs(results.steps[s].at("FREE SURFACE")[p] - level(t)), lag) << row << " at " << t;
        EXPECT_LT(std::abs(results.steps[s].at("VELOCITY V")[p]), 0.001) << row << " at " << t;
      }
    }
  }
}

struct FillingRiver {
  BoundaryCodes outlet;
  std::string values;
  int treatment;
  double time_step;  // s
};

/// Over the written steps, the largest part of the surface that alternates from point to point along `points` (wet,
/// taken in the order of y): a fourth difference over 16, which is nil on a surface that bows evenly, as a river's does
/// towards the ends of its outlet, and the size of an alternation ±a.
double alternation(const Results& results, std::vector<int> points) {
  const std::vector<double>& depth = results.steps.front().at("WATER DEPTH");
  std::erase_if(points, [&](int p) { return !(depth[p] > 0.5); });
  std::ranges::sort(points, {}, [&](int p) { return results.y[p]; });
  double largest = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>& s = step.at("FREE SURFACE");
    for (std::size_t k = 2; k + 2 < points.size(); ++k) {
      const double fourth =
          s[points[k - 2]] - 4 * s[points[k - 1]] + 6 * s[points[k]] - 4 * s[points[k + 1]] + s[points[k + 2]];
      largest = std::max(largest, std::abs(fourth) / 16);
    }
  }
  return largest;
}

/// 400 m of a river 120 m wide, its banks sloping up to 4.5 m at each side, in cells of 10 by 5 m jittered and cut at
/// random: a discharge enters at the west across the 82 m of its bed, and `outlet` holds at the east across the same,
/// or across the whole side, up its banks.
FlowCase river_reach(const BoundaryCodes& outlet, bool whole_side = false) {
  return {
      triangulate({.nx = 40, .ny = 24, .dx = 10, .dy = 5, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double y) { return 4e-4 * (400 - x) + 4.5 * std::pow((y - 60) / 60, 4); },
      [outlet, whole_side](double x, double y) {
        if (x == 400 && whole_side) return outlet;
        if (std::abs(y - 60) > 41 || (x > 0 && x < 400)) return wall_codes;
        return x == 0 ? discharge_codes : outlet;
      }};
}

std::string river_keywords(int treatment, double time_step, double discharge, double level = 2.4) {
  return compose(
      "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\nTIME STEP = {F5.1}\nGRAPHIC PERIOD = {}\n"
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {F4.1}\nPRESCRIBED ELEVATIONS = {F4.1} ; 0.\n"
      "PRESCRIBED FLOWRATES = 0. ; {F6.1}\nVELOCITY PROFILES = 1 ; 4\nLAW OF BOTTOM FRICTION = 3\n"
      "FRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 0.1\nLIQUID BOUNDARY OPTIONS = 2 ; 1\n",
      treatment, treatment == 1 ? 7 : 1, time_step, static_cast<int>(60 / time_step), level, level, discharge);
}

struct StillRiver {
  int treatment;
  double level;     // m
  bool whole_side;  // the outlet runs up the banks, dry above the level
};

// Still water between sloping banks stays still through a Thompson boundary that holds its level. The outgoing waves
// had read a depth smoothed over each point's triangles, which puts the bottom's slope into the surface: the water
// moved at 7.7 cm/s within ten minutes, and its surface stood 4.8 mm off its level. Where the water meets a dry bank
// beside the outlet's ends (at a level of 1.2 m), or on the boundary itself, the dry points put their beds into the
// surface that the waves read, through the smoothing and as the boundary's own values: the water moved at 13 cm/s,
// and at 0.56 to 0.69 m/s there.
TEST(ThompsonBoundary, LeavesStillWaterBetweenSlopingBanksStill) {
  for (const auto& [treatment, level, whole_side] :
       {StillRiver{1, 2.4, false}, StillRiver{2, 2.4, false}, StillRiver{1, 1.2, false}, StillRiver{2, 1.2, false},
        StillRiver{1, 2.4, true}, StillRiver{2, 2.4, true}, StillRiver{1, 3.5, true}, StillRiver{2, 3.5, true}}) {
    const std::string row = compose("treatment {}, level {} m, whole side {}", treatment, level, whole_side);
    const FlowCase river = river_reach(level_codes, whole_side);
    const Outcome outcome = river.run(river_keywords(treatment, 3, 0, level) + "DURATION = 600.");
    ASSERT_TRUE(outcome.correct()) << row << "\n" << outcome.tail();
    const Results results = read_results();
    double speed = 0, departure = 0;
    for (const auto& step : results.steps)
      for (std::size_t p = 0; p < results.x.size(); ++p) {
        if (!(step.at("WATER DEPTH")[p] > 0.01)) continue;  // a dry bank's surface is its bottom
        speed = std::max(speed, std::hypot(step.at("VELOCITY U")[p], step.at("VELOCITY V")[p]));
        departure = std::max(departure, std::abs(step.at("FREE SURFACE")[p] - level));
      }
    EXPECT_LT(speed, 1e-5) << row;
    EXPECT_LT(departure, 1e-5) << row;
  }
}

// The same reach fills from its level of 2.4 m: 200 m³/s enter, and the outlet is a Thompson boundary that holds
// 2.4 m. While the river fills the level at the outlet stands up to 0.2 m above that and the fill's waves leave. The
// outgoing waves had read the depth's smoothing, which alternates from point to point where the banks slope, and the
// outlet with it (by up to 5.1 mm, where it is now within 1.7 mm); and the first points inside, beside points whose
// depth and velocity are both prescribed, where neither a momentum nor a continuity equation of those points holds the
// surface, alternated by 8 to 17 mm (now 1 to 4 mm).
TEST(ThompsonBoundary, LetsAFillingRiverOutWithoutASawTooth) {
  constexpr double length = 400, dx = 10;
  for (const auto& [outlet, values, treatment, time_step] :
       {FillingRiver{level_codes, "", 2, 3}, FillingRiver{level_codes, "", 1, 3}, FillingRiver{level_codes, "", 2, 10},
        FillingRiver{{5, 6, 6, 4}, "PRESCRIBED VELOCITIES = 0. ; 0.", 2, 3}}) {
    const std::string row =
        compose("codes {} {} {}, treatment {}, time step {} s", outlet[0], outlet[1], outlet[2], treatment, time_step);
    const FlowCase river = river_reach(outlet);
    const Outcome outcome = river.run(river_keywords(treatment, time_step, 200) + "DURATION = 900.\n" + values);
    ASSERT_TRUE(outcome.correct()) << row << "\n" << outcome.tail();
    const Results results = read_results();
    std::vector<int> outlet_points, inside;
    for (int p = 0; p < std::ssize(results.x); ++p) {
      if (!(std::abs(results.y[p] - 60) < 40)) continue;  // the walls go on in line beyond the end points
      if (results.x[p] == length) outlet_points.push_back(p);
      if (std::abs(results.x[p] - (length - dx)) < 0.25 * dx) inside.push_back(p);
    }
    EXPECT_LT(alternation(results, outlet_points), 0.0025) << row;
    EXPECT_LT(alternation(results, inside), 0.006) << row;
  }
}

/// The nodes of the points whose depth is prescribed, in the order of the boundary-conditions file.
std::vector<int> level_points(const std::string& conditions) {
  std::vector<int> nodes;
  std::ifstream file(conditions);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    std::vector<double> values;
    for (double value; fields >> value;) values.push_back(value);
    if (values.size() >= 12 && values[0] == 5) nodes.push_back(static_cast<int>(values[11]) - 1);
  }
  return nodes;
}

// examples/estuary's tide through a Thompson mouth, 600 m wide and 10 m deep at high water, at a Courant number of
// about 3. Where the current through the mouth slackens it turns at some of its points before the others, and it runs
// along the mouth here and there; the waves had followed the sense of each point's current, and inside the direction
// of the flow, so that the field that carries the outgoing waves of one point ran against them beside the next. Which
// way each went hung on the last digits of the solve: two accuracies of the solver parted by 0.17 m/s and 0.11 m
// within 80 minutes (coupled), and the surface along the mouth stood 8.8 cm (coupled) and 4.5 cm (wave equation) off
// its neighbours' mean.
TEST(ThompsonBoundary, GivesATideThroughAnEstuarysMouthTheSameFlowAtEverySolverAccuracy) {
  for (const int treatment : {1, 2}) {
    std::vector<Results> runs;
    std::vector<int> mouth;
    for (const char* accuracy : {"1.E-6", "1.E-10"}) {
      const ScratchDirectory scratch;
      const Outcome outcome = run_example(
          "estuary", compose("LIQUID BOUNDARY OPTIONS = 2\nTREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\n"
                             "SOLVER ACCURACY = {}\nDURATION = 4800.\nGRAPHIC PERIOD = 2",
                             treatment, treatment == 1 ? 7 : 1, accuracy));
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      runs.push_back(read_results());
      mouth = level_points("Q2DCLI");
    }
    ASSERT_EQ(mouth.size(), 7u);
    ASSERT_EQ(runs[0].times, runs[1].times);
    double apart = 0, surface_apart = 0, wiggle = 0;
    for (std::size_t s = 0; s < runs[0].steps.size(); ++s) {
      const auto &one = runs[0].steps[s], &other = runs[1].steps[s];
      for (std::size_t p = 0; p < runs[0].x.size(); ++p) {
        apart = std::max(apart, std::hypot(one.at("VELOCITY U")[p] - other.at("VELOCITY U")[p],
                                           one.at("VELOCITY V")[p] - other.at("VELOCITY V")[p]));
        surface_apart = std::max(surface_apart, std::abs(one.at("FREE SURFACE")[p] - other.at("FREE SURFACE")[p]));
      }
      if (runs[0].times[s] < 1800) continue;  // the start from rest at high water sends a wave through the mouth
      for (const auto* fields : {&one, &other}) {
        const std::vector<double>& surface = fields->at("FREE SURFACE");
        for (std::size_t k = 1; k + 1 < mouth.size(); ++k)
          wiggle =
              std::max(wiggle, std::abs(surface[mouth[k]] - 0.5 * (surface[mouth[k - 1]] + surface[mouth[k + 1]])));
      }
    }
    EXPECT_LT(apart, 1e-3) << "treatment " << treatment;
    EXPECT_LT(surface_apart, 1e-3) << "treatment " << treatment;
    EXPECT_LT(wiggle, 0.015) << "treatment " << treatment;
  }
}

// A tide of 2 m through a mouth that runs across flats that dry: an estuary of 6 km whose whole seaward side, 2 km, is
// a Thompson boundary, with a channel 10 m deep at high water in its middle and flats a metre below the mean level at
// its ends. At low water the flats beside the mouth dry, and they wet again on the flood. The dry points of the mouth
// had put their beds into the surface that the waves read, and had held the level beyond for them: while the flats
// wetted, a point of the mouth stood 1.4 m below its neighbours' mean.
TEST(ThompsonBoundary, KeepsTheLevelEvenAlongAMouthWhoseFlatsDryAndWet) {
  const Field bottom = [](double x, double y) {
    const double channel = std::exp(-std::pow((y - 1000 - 250 * std::sin(std::numbers::pi * x / 3000)) / 400, 2));
    return -1 + x / 2500 - (9 - x / 1000) * channel;
  };
  std::string tide = "T SL(1)\ns m\n";
  for (int t = 0; t <= 46800; t += 600)
    tide += compose("{} {F7.4}\n", t, 0.08 + 2 * std::cos(2 * std::numbers::pi * t / 44712));
  for (const int treatment : {1, 2}) {
    const FlowCase estuary(
        triangulate(
            {.nx = 60, .ny = 20, .dx = 100, .dy = 100, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
        bottom, [](double x, double) { return x == 0 ? level_codes : wall_codes; });
    write_file("Q2DIMP", tide);
    const Outcome outcome = estuary.run(compose(
        "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\nTIME STEP = 30.\nDURATION = 44700.\nGRAPHIC PERIOD = 20\n"
        "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.08\nLAW OF BOTTOM FRICTION = 3\n"
        "FRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 1.\nLIQUID BOUNDARIES FILE = 'Q2DIMP'\n"
        "LIQUID BOUNDARY OPTIONS = 2\n",
        treatment, treatment == 1 ? 7 : 1));
    ASSERT_TRUE(outcome.correct()) << "treatment " << treatment << "\n" << outcome.tail();
    const Results results = read_results();
    std::vector<int> mouth;
    for (int p = 0; p < std::ssize(results.x); ++p)
      if (results.x[p] == 0) mouth.push_back(p);
    std::ranges::sort(mouth, {}, [&](int p) { return results.y[p]; });
    double off = 0;
    for (const auto& step : results.steps) {
      const std::vector<double>&depth = step.at("WATER DEPTH"), &surface = step.at("FREE SURFACE");
      for (std::size_t k = 1; k + 1 < mouth.size(); ++k) {
        const int a = mouth[k - 1], b = mouth[k], c = mouth[k + 1];
        if (depth[a] > 0.5 && depth[b] > 0.5 && depth[c] > 0.5)
          off = std::max(off, std::abs(surface[b] - 0.5 * (surface[a] + surface[c])));
      }
    }
    EXPECT_LT(off, 0.02) << "treatment " << treatment;
  }
}

}  // namespace
}  // namespace quirval::test
