// Suspended sand settling and eroding through the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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

  /// Of grains 0.2 mm across falling at 1 mm/s, unless `sediment` says otherwise.
  Outcome run_settling(double time_step, int steps, const std::string& sediment = {},
                       const std::string& grains = "GRAIN DIAMETERS = 2.E-4\nSETTLING VELOCITIES = 0.001\n") const {
    write_file("DNRCAS",
               "GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\nGRAPHIC VARIABLES = 'H,E,CS1'\n" +
                   grains + "SUSPENSION = YES\nBEDLOAD = NO\nINITIAL CONCENTRATIONS = 1.E-3\nMASS BALANCE = YES\n" +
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

// Without a settling velocity given, each grain falls as the settling law of its diameter says: Stokes's below 0.1
// mm, (10 ν / d) (√(1 + 0.01 s g d³ / ν²) − 1) up to 1 mm, 1.1 √(s g d) beyond, with s = 1.65 and ν = 1e-6 m²/s.
// The step takes the deposition at its end, so that a mixed column of depth h keeps 1 / (1 + ws Δt / h) of its load
// each step: the rate by which the load falls from step to step gives ws back.
TEST(Settling, EachGrainFallsAtTheSpeedOfTheSettlingLaw) {
  const StillBasin basin;
  constexpr double s = 1.65, g = 9.81, nu = 1e-6, time_step = 1;
  const struct {
    double diameter, fall_speed;
  } grains[] = {
      {5e-5, s * g * 5e-5 * 5e-5 / (18 * nu)},
      {2e-4, 10 * nu / 2e-4 * (std::sqrt(1 + 0.01 * s * g * 8e-12 / (nu * nu)) - 1)},
      {5e-4, 10 * nu / 5e-4 * (std::sqrt(1 + 0.01 * s * g * 1.25e-10 / (nu * nu)) - 1)},
      {2e-3, 1.1 * std::sqrt(s * g * 2e-3)},
  };
  for (const auto& [diameter, fall_speed] : grains) {
    SCOPED_TRACE(compose("grains of {} m, ws {} m/s", diameter, fall_speed));
    const Outcome outcome = basin.run_settling(time_step, 10, "", compose("GRAIN DIAMETERS = {}\n", diameter));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("DNRRES");
    ASSERT_EQ(results.times.size(), 11U);
    const double kept = depth_mean(results.last("CONC VOL CL1")) / 1e-3;
    const double rate = (std::pow(kept, -1.0 / 10) - 1) * depth / time_step;
    EXPECT_NEAR(rate, fall_speed, 0.005 * fall_speed);
    EXPECT_NEAR(outcome.value_after("TOTAL QUANTITY LOST                :"), 0, 1e-9);
  }
}

constexpr double channel_length = 600, channel_depth = 2, grain = 2e-4, fall_speed = 0.02, critical_shields = 0.05;

/// The depth mean of a Rouse profile c ∝ z^−P from `zref` up, over its value at `zref`; P = ws / (κ u*).
double mean_over_near_bed(double tob, double water_depth, double zref) {
  const double a = zref / water_depth;
  const double exponent = std::min(fall_speed / (0.4 * std::sqrt(tob / 1000)) - 1, 3.0);
  return std::min(a * (1 - std::pow(a, exponent)) / exponent, 1.0);
}

/// The depth-mean concentration at which a normal flow's erosion and deposition balance, by the formula of Zyserman
/// and Fredsøe at the height of the skin roughness 3 d, over the Rouse profile's depth mean.
double equilibrium_load(double tob, double water_depth) {
  const double excess = tob / (1650 * 9.81 * grain) - critical_shields;
  const double x = std::pow(std::max(excess, 0.0), 1.75);
  const double near_bed = 0.331 * x / (1 + 0.72 * x);
  return near_bed * mean_over_near_bed(tob, water_depth, 3 * grain);
}

/// Bijker's near-bed concentration qs / (6.34 u* zref), of the bedload of Meyer-Peter and Müller, at the ripples'
/// roughness 3 d, over the Rouse profile's depth mean.
double bijker_load(double tob, double water_depth) {
  const double qs = 8 * std::sqrt(1.65 * 9.81 * grain * grain * grain) *
                    std::pow(std::max(tob / (1650 * 9.81 * grain) - critical_shields, 0.0), 1.5);
  const double zref = 3 * grain;
  return qs / (6.34 * std::sqrt(tob / 1000) * zref) * mean_over_near_bed(tob, water_depth, zref);
}

/// Van Rijn's (1984) near-bed concentration 0.015 d T^1.5 / (zref D*^0.3), T = τ / τc − 1, at half the roughness that
/// gives the flow's Strickler 50 back by the logarithmic law, over the Rouse profile's depth mean.
double van_rijn_zref(double water_depth) {
  const double cf = 2 * 9.81 / (50.0 * 50.0 * std::cbrt(water_depth));
  return 0.5 * std::max(12 * water_depth * std::exp(-0.4 * std::sqrt(2 / cf)), 3 * grain);
}

double van_rijn_load(double tob, double water_depth) {
  const double zref = van_rijn_zref(water_depth);
  const double stage = tob / (critical_shields * 1650 * 9.81 * grain) - 1;
  const double dstar = grain * std::cbrt(1.65 * 9.81 / 1e-12);
  return 0.015 * grain * std::pow(stage, 1.5) / (zref * std::pow(dstar, 0.3)) *
         mean_over_near_bed(tob, water_depth, zref);
}

/// The suspended load of Soulsby and van Rijn (1997) is a depth mean itself: 0.012 d D*^−0.6 (U − Ucr)^2.4 /
/// (h (s g d)^1.2), with Ucr = 0.19 d^0.1 log10(4 h / d90) for sand finer than 0.5 mm.
double soulsby_load(double speed, double water_depth) {
  const double dstar = grain * std::cbrt(1.65 * 9.81 / 1e-12);
  const double critical = 0.19 * std::pow(grain, 0.1) * std::log10(4 * water_depth / grain);
  return 0.012 * grain * std::pow(dstar, -0.6) * std::pow(speed - critical, 2.4) /
         (water_depth * std::pow(1.65 * 9.81 * grain, 1.2));
}

/// A normal flow at 1 m/s, 2 m deep, over a channel of 600 m that starts from it, with the sediment files on its mesh.
class NormalChannel : public FlowCase {
 public:
  NormalChannel()
      : FlowCase(triangulate({.nx = 120, .ny = 4, .dx = 5, .dy = 5, .jitter = 0.15, .shuffle = true}), bottom(),
                 [](double x, double) {
                   return x == 0 ? discharge_codes : x == channel_length ? level_codes : wall_codes;
                 }) {
    write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 1.0; }},
                            {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                            {"WATER DEPTH     M", [](double, double) { return channel_depth; }},
                            {"BOTTOM          M", bottom()}});
    std::filesystem::copy("Q2DGEO", "DNRGEO");
    std::filesystem::copy("Q2DCLI", "DNRCLI");
  }

  /// 240 s of the flow, the sand of `grain` m falling at `fall_speed`, by `formula`; `sediment` adds keywords.
  Outcome run_sand(int formula, const std::string& sediment) const {
    write_file("DNRCAS",
               compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                       "GRAPHIC VARIABLES = 'H,U,TOB,CS1'\nGRAIN DIAMETERS = {}\nSETTLING VELOCITIES = {}\n"
                       "CRITICAL SHIELDS PARAMETERS = {}\nSKIN FRICTION OPTION = 0\nSUSPENSION = YES\nBEDLOAD = {}\n"
                       "REFERENCE CONCENTRATION FORMULA = {}\n{}\n",
                       grain, fall_speed, critical_shields, formula == 2 ? "YES" : "NO", formula, sediment));
    return run(
        "TIME STEP = 2.\nNUMBER OF TIME STEPS = 120\nGRAPHIC PERIOD = 120\nLISTING PERIOD = 120\n"
        "GRAPHIC VARIABLES = 'U,H,B'\nCOMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n"
        "PRESCRIBED FLOWRATES = 40.;40.\nPRESCRIBED ELEVATIONS = 2.;2.\nLAW OF BOTTOM FRICTION = 3\n"
        "FRICTION COEFFICIENT = 50.\nCOUPLING WITH = 'DUNARIS'\n");
  }

 private:
  static Field bottom() {
    const double slope = 1 / (50.0 * 50.0 * std::pow(channel_depth, 4.0 / 3.0));
    return [slope](double x, double) { return slope * (channel_length - x); };
  }
};

/// The load of the normal flow's point by `formula`, over the Rouse profile's ratio where the formula gives a
/// near-bed value.
double formula_load(int formula, const Results& results, std::size_t step, std::size_t point) {
  const auto& fields = results.steps[step];
  const double tob = fields.at("BED SHEAR STRESS")[point], water = fields.at("WATER DEPTH")[point];
  return formula == 1   ? equilibrium_load(tob, water)
         : formula == 2 ? bijker_load(tob, water)
         : formula == 3 ? van_rijn_load(tob, water)
                        : soulsby_load(fields.at("VELOCITY U")[point], water);
}

// Where the water has been in the channel since the start, its load settles or grows to the equilibrium of the
// formula, from a clear column and from one that holds several times more.
TEST(Settling, ANormalFlowReachesTheEquilibriumOfItsFormula) {
  const struct {
    int formula;
    double start;
  } cases[] = {{1, 0.0}, {1, 2e-3}, {2, 0.0}, {3, 0.0}, {4, 0.0}};
  const NormalChannel channel;
  for (const auto& [formula, start] : cases) {
    SCOPED_TRACE(compose("formula {}, starting from {}", formula, start));
    const Outcome outcome = channel.run_sand(
        formula, compose("INITIAL CONCENTRATIONS = {}\nPRESCRIBED CONCENTRATIONS = {};{}", start, start, start));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("DNRRES");
    const auto& load = results.last("CONC VOL CL1");
    int compared = 0;
    for (std::size_t point = 0; point < load.size(); ++point) {
      if (results.x[point] < 400) continue;
      const double expected = formula_load(formula, results, results.steps.size() - 1, point);
      ASSERT_GT(expected, 1e-5);
      EXPECT_NEAR(load[point], expected, 0.01 * expected) << results.x[point];
      ++compared;
    }
    EXPECT_GT(compared, 150);
  }
}

/// The beta law's ratio of the near-bed concentration to the depth mean, for a Darcy factor `darcy` and steps of `dt`
/// s: the profile that a column adapts to in one step under the uniform diffusivity h u* / 15, u* = 1.3 √(f / 8) U,
/// from 1 below the critical speed of Soulsby and van Rijn, never more than the column settles in the step.
double beta_ratio(double water_depth, double speed, double darcy, double dt) {
  if (speed <= 0.19 * std::pow(grain, 0.1) * std::log10(4 * water_depth / grain)) return 1;
  const double shear = 1.3 * std::sqrt(darcy / 8) * speed, diffusivity = water_depth * shear / 15;
  const double f = fall_speed * std::sqrt(dt / (4 * diffusivity)), peclet = 15 * fall_speed / shear, k = std::erf(f);
  const double adaptation =
      k + 4 * f * f * (1 + f * f) * (1 - k) - (1 + 2 * f * f) * 2 * f / std::sqrt(std::numbers::pi) * std::exp(-f * f);
  const double settling_time = peclet / (1 - std::exp(-peclet)) * diffusivity / (fall_speed * fall_speed) * adaptation;
  return std::min(settling_time, water_depth / fall_speed) / dt;
}

// A run asked to start at equilibrium starts at the load that its own deposition balances, the same that enters, and
// keeps it: over the Rouse ratio, or over the beta law's when the deposition takes that one (a near-bed value 5 to 70
// times smaller here), at the sediment's step, the flow's times MORPHOLOGICAL FACTOR; the depth mean of Soulsby and
// van Rijn's formula as it stands under either law.
TEST(Settling, ARunStartedAtEquilibriumStaysAtTheLoadItsDepositionBalances) {
  const struct {
    int formula;
    bool beta;
    double factor;
  } cases[] = {{1, false, 1}, {2, false, 1}, {3, false, 1}, {4, false, 1}, {1, true, 1},
               {2, true, 1},  {3, true, 1},  {4, true, 1},  {1, true, 5},  {3, true, 5}};
  const NormalChannel channel;
  for (const auto& [formula, beta, factor] : cases) {
    SCOPED_TRACE(compose("formula {}, beta factor {}, morphological factor {}", formula, beta, factor));
    const Outcome outcome = channel.run_sand(
        formula, compose("EQUILIBRIUM INFLOW = YES\nBETA FACTOR = {}\nFRICTION COEFFICIENT = 0.02\nMASS BALANCE = YES\n"
                         "MORPHOLOGICAL FACTOR = {}",
                         beta ? "YES" : "NO", factor));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    const Results results = read_results("DNRRES");
    ASSERT_EQ(results.steps.size(), 2U);
    for (std::size_t step = 0; step < 2; ++step) {
      const auto& load = results.steps[step].at("CONC VOL CL1");
      for (std::size_t point = 0; point < load.size(); ++point) {
        const auto& fields = results.steps[step];
        const double water = fields.at("WATER DEPTH")[point], speed = fields.at("VELOCITY U")[point];
        const double tob = fields.at("BED SHEAR STRESS")[point];
        const double zref = formula < 3 ? 3 * grain : van_rijn_zref(water);
        const double rouse_ratio = 1 / mean_over_near_bed(tob, water, zref);
        const double expected = formula_load(formula, results, step, point) *
                                (beta && formula < 4 ? rouse_ratio / beta_ratio(water, speed, 0.02, 2 * factor) : 1);
        ASSERT_GT(expected, 1e-5);
        EXPECT_NEAR(load[point], expected, 0.01 * expected) << results.times[step] << " s at " << results.x[point];
      }
    }
    const double held = outcome.value_after("FINAL QUANTITY                     :");
    EXPECT_NEAR(outcome.value_after("TOTAL QUANTITY LOST                :"), 0, 1e-8 * held);
  }
}

}  // namespace
}  // namespace quirval::test
