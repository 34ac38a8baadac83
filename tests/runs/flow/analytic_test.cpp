// The real program against flows that are known exactly, with both treatments of the linear system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double g = 9.81;

Field level_at(double z) {
  return [z](double, double) { return z; };
}

// The expected value is asked for by point index, so a caller can compare against a constant, a
// formula or another run on the same mesh.
double largest_gap(const std::vector<double>& values, const std::function<double(std::size_t)>& expected) {
  double gap = 0;
  for (std::size_t point = 0; point < values.size(); ++point)
    gap = std::max(gap, std::abs(values[point] - expected(point)));
  return gap;
}

double largest_gap(const std::vector<double>& values, double expected) {
  return largest_gap(values, [&](std::size_t) { return expected; });
}

// The parameter is the value of TREATMENT OF THE LINEAR SYSTEM, so each test body runs once with 1
// and once with 2. The listing of the latest run stays in outcome, and a further call of run
// replaces it.
class Analytic : public testing::TestWithParam<int> {
 protected:
  /// Without friction and diffusion unless `steering` asks for them.
  Results run(const FlowCase& flow, double theta, int steps, double dt, const std::string& steering) {
    // The caller's steering goes last because it may repeat a keyword set here, such as LAW OF
    // BOTTOM FRICTION, and the tests count on the later value. One theta weights both depth and
    // velocity.
    outcome = flow.run(compose(
        "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER ACCURACY = 1.E-12\nMAXIMUM ITERATIONS = 500\n"
        "LAW OF BOTTOM FRICTION = 0\nDIFFUSION OF VELOCITY = NO\nIMPLICITATION FOR DEPTH = {F6.3}\n"
        "IMPLICITATION FOR VELOCITY = {F6.3}\nNUMBER OF TIME STEPS = {}\nTIME STEP = {F8.3}\nLISTING PERIOD = 1000\n{}",
        GetParam(), theta, theta, steps, dt, steering));
    // An exception ends the test here, before the results of a failed run are read and compared.
    if (!outcome.correct()) throw std::runtime_error(outcome.tail());
    return read_results();
  }

  // Writes the state a run starts from. It takes effect only when the steering also holds
  // continued, which names this file.
  static void start_from(const FlowCase& flow, const Field& bottom, const Field& depth, const Field& u = level_at(0)) {
    flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", u},
                                 {"VELOCITY V      M/S", level_at(0)},
                                 {"WATER DEPTH     M", depth},
                                 {"BOTTOM          M", bottom}});
  }

  // Relative to the first recorded step: 0 means that no water was gained or lost.
  static double volume_change(const FlowCase& flow, const Results& results) {
    return flow.integral(results.last("WATER DEPTH")) / flow.integral(results.steps[0].at("WATER DEPTH")) - 1;
  }

  const std::string continued = "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n";
  // For the waves of about 1 cm on water 10 m deep, where no point comes near drying.
  const std::string always_wet = "TIDAL FLATS = NO\nTREATMENT OF NEGATIVE DEPTHS = 0\nMASS-LUMPING ON H = 0.\n";
  Outcome outcome;
};

INSTANTIATE_TEST_SUITE_P(LinearSystem, Analytic, testing::Values(1, 2));

TEST_P(Analytic, ALakeStaysAtRestAroundAnIslandAndOverAShoal) {
  // The bed lies at about -2 m far from the centre. A height of 3 lifts its top to 1 m, an island
  // above level 0; a height of 1.5 lifts it to -0.5 m, a shoal that stays covered.
  for (const auto& [height, treatment] : {std::pair{3.0, 1}, {3.0, 2}, {1.5, 2}}) {
    const FlowCase lake(
        triangulate({.nx = 20, .ny = 20, .dx = 5, .dy = 5, .x0 = -50, .y0 = -50, .jitter = 0.2}),
        [height = height](double x, double y) { return -2 + height * std::exp(-(x * x + y * y) / 400); });
    const Results results = run(lake, 0.55, 100, 1, compose("TREATMENT OF NEGATIVE DEPTHS = {}", treatment));
    EXPECT_LT(largest_gap(results.last("VELOCITY U"), 0), 1e-10);
    EXPECT_LT(largest_gap(results.last("VELOCITY V"), 0), 1e-10);
    EXPECT_LT(largest_gap(results.last("WATER DEPTH"), [&](auto p) { return results.steps[0].at("WATER DEPTH")[p]; }),
              1e-10);
  }
}

TEST_P(Analytic, AChannelReachesItsNormalDepth) {
  const FlowCase channel(
      triangulate({.nx = 40, .ny = 4, .dx = 25, .dy = 25}), [](double x, double) { return 1e-3 * (1000 - x); },
      [](double x, double) { return x == 0      ? discharge_codes
                                    : x == 1000 ? level_codes
                                                : wall_codes; });
  // With Strickler's law the normal speed at a depth of 2 m is 30 * 2^(2/3) * sqrt(1e-3) = 1.50594
  // m/s, which over a width of 100 m carries 301.188 m³/s. The bed is at 0 at the outlet, so the
  // level there equals the depth. Both boundaries get the same pair of values, so their numbering
  // does not matter.
  const std::string steering =
      "INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = 2.\nPRESCRIBED FLOWRATES = 301.188;301.188\n"
      "PRESCRIBED ELEVATIONS = 2.;2.\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 30.\nGRAPHIC PERIOD = 1000\n";
  const auto expect_normal = [&](const std::string& variant) {
    const Results results = run(channel, 0.6, 1000, 5, steering + variant);
    EXPECT_LT(largest_gap(results.last("WATER DEPTH"), 2), 1e-5) << variant;
    EXPECT_LT(largest_gap(results.last("VELOCITY U"), 1.50594), 1e-5) << variant;
    return results.last("WATER DEPTH");
  };
  const std::vector<double> plain = expect_normal("");
  expect_normal("DISCRETISATIONS OF THE UNKNOWNS = 12;11;11;11");

  std::string zones;
  // The mesh has 41 points along the channel and 5 across it, and all 205 go into zone 7.
  for (int point = 1; point <= 41 * 5; ++point) zones += compose("{} 7\n", point);
  write_file("Q2DFO1", zones);
  write_file("Q2DCOF", "7 STRICKLER 30.\nEND\n");
  // The coefficient of 60 is wrong for this channel on purpose: the run matches the plain one only
  // if the 30 given for zone 7 replaces it at the points.
  const std::vector<double> zoned = expect_normal(
      "FRICTION COEFFICIENT = 60.\nFRICTION DATA = YES\nFRICTION DATA FILE = 'Z'\nFORMATTED DATA FILE 1 = 'N'");
  EXPECT_LT(largest_gap(zoned, [&](auto p) { return plain[p]; }), 1e-8);

  const Results turbulent = run(
      channel, 0.6, 1000, 5, steering + "TURBULENCE MODEL = 3\nDIFFUSION OF VELOCITY = YES\nGRAPHIC VARIABLES = 'D'");
  // The shear velocity of uniform flow is sqrt(g h S) = sqrt(9.81 * 2 * 0.001) = 0.140 m/s; 0.075
  // times this and the depth of 2 m gives about 0.021 m²/s.
  const double viscosity = 0.075 * std::sqrt(g * 2 * 1e-3) * 2;
  EXPECT_LT(largest_gap(turbulent.last("VISCOSITY"), viscosity), 0.01 * viscosity);
}

TEST_P(Analytic, AStageDischargeCurveHoldsTheNormalDepthWithOrWithoutTheBalance) {
  const FlowCase channel(
      triangulate({.nx = 40, .ny = 2, .dx = 25, .dy = 25}), [](double x, double) { return 1e-3 * (1000 - x); },
      [](double x, double) { return x == 0      ? discharge_codes
                                    : x == 1000 ? level_codes
                                                : wall_codes; });
  // The outlet is boundary 1 and follows the curve; the inlet is boundary 2 and brings 50 m³/s.
  // Halfway between the two rows, 50 m³/s gives a level of 0.8685 m. This is also the normal depth
  // for 1 m²/s per unit width, since 40 * 0.8685^(5/3) * sqrt(1e-3) = 1, so the depth should be
  // even along the whole channel.
  write_file("Q2DMAB", "Q(1) Z(1)\nm3/s m\n0 0.3685\n100 1.3685\n");
  const std::string steering =
      "INITIAL CONDITIONS = 'CONSTANT DEPTH'\nINITIAL DEPTH = 1.\nPRESCRIBED FLOWRATES = 0.;50.\n"
      "STAGE-DISCHARGE CURVES = 1;0\nSTAGE-DISCHARGE CURVES FILE = 'C'\nLAW OF BOTTOM FRICTION = 3\n"
      "FRICTION COEFFICIENT = 40.\nGRAPHIC PERIOD = 1000\n";
  const Results results = run(channel, 0.6, 1000, 5, steering);
  EXPECT_LT(largest_gap(results.last("WATER DEPTH"), 0.8685), 0.01 * 0.8685);
  // Switching the balance off must not change a single value, hence the exact comparison.
  EXPECT_EQ(run(channel, 0.6, 1000, 5, steering + "MASS BALANCE = NO").steps.back(), results.steps.back());
}

struct Oscillation {
  double period, last_crest;
};

/// Of the basin's longest mode, from the times at which it passes through 0.
Oscillation oscillation_of(const FlowCase& basin, const Results& results) {
  // The mode is cos(pi x / L), with L the largest x, so the basin has to start at x = 0.
  std::vector<double> mode;
  for (const double x : results.x) mode.push_back(std::cos(pi * x / std::ranges::max(results.x)));
  const auto projected = [&](std::vector<double> field) {
    std::ranges::transform(field, mode, field.begin(), std::multiplies());
    return basin.integral(field);
  };
  const auto amplitude = [&](std::size_t step) {
    // Dividing by the projection of the mode on itself turns the result into metres: a surface of
    // 0.01 times the mode gives 0.01.
    return projected(results.steps[step].at("FREE SURFACE")) / projected(mode);
  };

  std::vector<double> crossings;
  double crest = 0, last_crest = 0;
  for (std::size_t step = 1; step < results.steps.size(); ++step) {
    const double before = amplitude(step - 1), now = amplitude(step);
    crest = std::max(crest, std::abs(now));
    if (before * now >= 0) continue;
    // The surface is taken as linear in time between two records: amplitudes of 3 and -1 put the
    // crossing at 3 / 4 of the interval. The crest since the previous crossing is then stored and
    // its search starts afresh, so an unfinished swing at the end of the run does not count.
    crossings.push_back(std::lerp(results.times[step - 1], results.times[step], before / (before - now)));
    last_crest = std::exchange(crest, 0);
  }
  // Successive crossings are half a period apart, hence the factor 2. The run must be long enough
  // to hold at least two of them.
  return {2 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1), last_crest};
}

TEST_P(Analytic, ASeicheKeepsItsPeriodAmplitudeAndVolume) {
  const FlowCase basin(triangulate({.nx = 50, .ny = 5, .dx = 20, .dy = 20}), level_at(-10));
  start_from(basin, level_at(-10), [](double x, double) { return 10 + 0.01 * std::cos(pi * x / 1000); });
  for (const char* variant : {"", "WAVE EQUATION THETA = 0."}) {
    const Results results = run(basin, 0.5, 500, 2, continued + always_wet + variant);
    const auto [period, last_crest] = oscillation_of(basin, results);
    // The longest mode has a wavelength of twice the basin, 2000 m, and a speed of sqrt(g * 10) =
    // 9.90 m/s, so its period is 201.9 s and the 1000 s of the run hold almost five. Equal weights
    // of old and new time leave the amplitude undamped.
    EXPECT_NEAR(period, 2000 / std::sqrt(g * 10), 0.4) << variant;
    EXPECT_NEAR(last_crest, 0.01, 1e-4) << variant;
    EXPECT_NEAR(volume_change(basin, results), 0, 1e-10) << variant;
  }
}

TEST_P(Analytic, AWeightOfTheNewTimeAboveOneHalfDampsASeiche) {
  const FlowCase basin(triangulate({.nx = 50, .ny = 5, .dx = 20, .dy = 20}), level_at(-10));
  start_from(basin, level_at(-10), [](double x, double) { return 10 + 0.01 * std::cos(pi * x / 1000); });
  // The 260 s hold three crossings, near 50, 151 and 252 s, so the last crest is the one after a
  // full period. A weight of 0.55 for both unknowns takes about pi * omega * dt * 0.1 = 1 % off a
  // wave per period, from 0.01 to 0.0099 m.
  const auto [period, last_crest] = oscillation_of(basin, run(basin, 0.55, 260, 1, continued));
  EXPECT_NEAR(period, 201.9, 2);
  EXPECT_NEAR(last_crest, 0.0099, 0.0001);
}

TEST_P(Analytic, DispersionSlowsAShortSeiche) {
  const FlowCase basin(triangulate({.nx = 40, .ny = 4, .dx = 0.75, .dy = 0.75}), level_at(-10));
  start_from(basin, level_at(-10), [](double x, double) { return 10 + 0.01 * std::cos(pi * x / 30); });
  // Only treatment 1 is run with the Boussinesq equations. Treatment 2 runs the same basin without
  // them and must show the period of a long wave.
  const bool dispersive = GetParam() == 1;
  const Results results =
      run(basin, 0.5, 400, 0.05, continued + always_wet + (dispersive ? "EQUATIONS = 'BOUSSINESQ'" : ""));
  // The wave is 60 m long on 10 m of water, so kh = pi / 3. The long-wave period of 6.06 s grows
  // by sqrt(1 + kh² / 3) = 1.169 to 7.08 s, far outside the tolerance of 0.5 %.
  const double kh = pi / 3, exact = 60 / std::sqrt(g * 10) * (dispersive ? std::sqrt(1 + kh * kh / 3) : 1);
  EXPECT_NEAR(oscillation_of(basin, results).period, exact, 0.005 * exact);
}

TEST_P(Analytic, WindAndPressureTiltTheSurface) {
  const FlowCase basin(triangulate({.nx = 50, .ny = 5, .dx = 20, .dy = 20}), level_at(-2));
  const auto tilt = [&](const std::string& steering) {
    // Full weight on the new time and 15000 s of run let the first swings die out, so that the
    // steady tilt remains.
    const Results results = run(basin, 1, 300, 50, "GRAPHIC PERIOD = 300\n" + steering);
    return results.last("FREE SURFACE")[50] - results.last("FREE SURFACE")[0];
  };
  // The file carries both wind and pressure, while each run below asks for one of them. The tilt
  // therefore also shows that the other is left out.
  basin.write_fields(
      "Q2DBI2",
      {{"WIND_X          M/S", level_at(10)}, {"PRESSURE        PA", [](double x, double) { return 1e5 + 0.1 * x; }}},
      {0.0, 1.0}, true);
  const std::string from_file = "BINARY DATA FILE 2 = 'Q2DBI2'\n";
  EXPECT_NEAR(tilt("WIND = YES\nWIND VELOCITY ALONG X = 10."), 6.518e-3, 6.5e-6);
  EXPECT_NEAR(tilt(from_file + "WIND = YES"), 6.518e-3, 6.5e-6);
  // The pressure rises by 0.1 Pa/m over 1000 m, 100 Pa in all, and pushes the surface down at the
  // far end by 100 / (1000 g) = 0.0102 m.
  EXPECT_NEAR(tilt(from_file + "AIR PRESSURE = YES"), -100 / (1000 * g), 1e-5);
}

TEST_P(Analytic, AShorelineRocksInAParabolicBowl) {
  const Field bottom = [](double x, double) { return 5 * (x * x / 160000 - 1); };
  // The water keeps its parabolic depth while its centre swings 40 m to either side, and its
  // surface stays a plane. At t = 0 the centre stands at its turning point, so the start from rest
  // fits the solution.
  const auto exact = [](double x, double t) {
    const double shifted = (x - 40 * std::cos(std::sqrt(10 * g) / 400 * t)) / 400;
    return std::max(5 * (1 - shifted * shifted), 0.0);
  };
  const FlowCase bowl(triangulate({.nx = 100, .ny = 4, .dx = 10, .dy = 10, .x0 = -500}), bottom);
  start_from(bowl, bottom, [&](double x, double) { return exact(x, 0); });
  for (const int treatment : {1, 2}) {
    // One swing takes 2 pi * 400 / sqrt(10 g) = 253.7 s. The 508 steps cover 254 s, and a record
    // every 127 steps falls close to each quarter of the swing.
    const Results results =
        run(bowl, 0.55, 508, 0.5,
            continued + compose("GRAPHIC PERIOD = 127\nTREATMENT OF NEGATIVE DEPTHS = {}", treatment));
    for (std::size_t step = 0; step < results.steps.size(); ++step) {
      const std::vector<double>& depth = results.steps[step].at("WATER DEPTH");
      std::vector<double> error;
      for (std::size_t p = 0; p < depth.size(); ++p)
        error.push_back(std::abs(depth[p] - exact(results.x[p], results.times[step])));
      EXPECT_LT(bowl.integral(error), 0.01 * bowl.integral(depth)) << treatment;
      // Treatment 2 must keep every depth at or above 0; treatment 1 may go 1 cm below.
      EXPECT_GE(std::ranges::min(depth), treatment == 2 ? 0.0 : -0.01);
    }
    EXPECT_NEAR(volume_change(bowl, results), 0, 1e-10) << treatment;
  }
}

TEST_P(Analytic, ATracerKeepsItsBoundsAndContentOnDryingFlats) {
  const Field bottom = [](double x, double) { return 5 * (x * x / 160000 - 1); };
  const FlowCase bowl(triangulate({.nx = 100, .ny = 4, .dx = 10, .dy = 10, .x0 = -500}), bottom);
  // The same bowl and starting water as for the rocking shoreline, with the centre moved to x =
  // 40. The dye rises evenly from 0 at x = -500 to 1 at x = 500, so any overshoot leaves the range
  // from 0 to 1.
  bowl.write_fields("Q2DPRE",
                    {{"VELOCITY U      M/S", level_at(0)},
                     {"VELOCITY V      M/S", level_at(0)},
                     {"WATER DEPTH     M", [&](double x, double y) { return std::max(-bottom(x - 40, y), 0.0); }},
                     {"BOTTOM          M", bottom},
                     {"DYE             G/L", [](double x, double) { return (x + 500) / 1000; }}});
  const Results results =
      run(bowl, 0.55, 508, 0.5,
          continued +
              "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
              "TYPE OF ADVECTION = 1;5;14;1\nDIFFUSION OF TRACERS = NO\nGRAPHIC VARIABLES = 'H,T1'");
  for (const auto& step : results.steps) {
    EXPECT_GE(std::ranges::min(step.at("DYE")), 0);
    EXPECT_LE(std::ranges::max(step.at("DYE")), 1);
  }
  const auto content = [&](const auto& step) {
    std::vector<double> product = step.at("DYE");
    std::ranges::transform(product, step.at("WATER DEPTH"), product.begin(), std::multiplies());
    return bowl.integral(product);
  };
  EXPECT_NEAR(content(results.steps.back()) / content(results.steps.front()), 1, 1e-9);
  // The balance in the program's own listing has to agree with the content integrated above.
  EXPECT_NEAR(outcome.value_after("RELATIVE ERROR                    :"), 0, 1e-9);
}

TEST_P(Analytic, ASourceAndRainFillABasin) {
  const FlowCase basin(triangulate({.nx = 10, .ny = 10, .dx = 10, .dy = 10, .jitter = 0.2}), level_at(-2));
  for (const char* variant : {"SOURCE OPTION = 1", "SOURCE OPTION = 2", "EQUATIONS = 'SAINT-VENANT FV'"}) {
    const Results results = run(basin, 0.55, 200, 0.5,
                                std::string("DISCHARGES OF THE SOURCES = 1.\nABSCISSAE OF THE SOURCES = 40.\n"
                                            "ORDINATES OF THE SOURCES = 60.\nRAIN = YES\nRAIN RATE = 864.\n"
                                            "DURATION = 100.\nGRAPHIC PERIOD = 200\n") +
                                    variant);
    // The basin holds 1e4 m² * 2 m = 2e4 m³ at the start. In 100 s the source adds 100 m³, and the
    // rain of 864 mm a day, or 1e-5 m/s, adds 10 m³ over the area: 110 m³ in all.
    EXPECT_NEAR(volume_change(basin, results) * 2e4, (1 + 1e-5 * 1e4) * 100, 1e-8 * 110) << variant;
    EXPECT_NEAR(outcome.value_after("TOTAL VOLUME LOST             :"), 0, 1e-4) << variant;
  }
}

TEST(FiniteVolumeRun, AVariableStepEndsOnTimeWithADischargeSeries) {
  const FlowCase channel(triangulate({.nx = 10, .ny = 2, .dx = 10, .dy = 10}), level_at(-2),
                         [](double x, double) { return x == 0 ? discharge_codes : wall_codes; });
  write_file("Q2DIMP", "T Q(1)\ns m3/s\n0 0\n100 10\n");
  const Outcome outcome = channel.run(
      "EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\nDURATION = 33.3\nLAW OF BOTTOM FRICTION = 0\n"
      "PRESCRIBED FLOWRATES = 0.\nLIQUID BOUNDARIES FILE = 'S'");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  // A step of varying length has to be cut short to end on 33.3 s.
  EXPECT_NEAR(results.times.back(), 33.3, 1e-9);
  // The series gives Q = 0.1 t, so the inflow up to t is 0.05 t², or 55.4 m³ at 33.3 s, on top of
  // the first 100 * 20 * 2 = 4000 m³.
  EXPECT_NEAR(channel.integral(results.last("WATER DEPTH")) - 4000, 0.05 * 33.3 * 33.3, 0.05 * 55);
}

TEST_P(Analytic, AThompsonOutletLetsAPulseOut) {
  const Field pulse = [](double x, double) { return 0.01 * std::exp(-std::pow((x - 1000) / 100, 2)); };
  const FlowCase channel(triangulate({.nx = 200, .ny = 2, .dx = 10, .dy = 10}), level_at(-10), [](double x, double) {
    return x == 2000 ? BoundaryCodes{5, 6, 6, 4} : wall_codes;
  });
  // A velocity of sqrt(g / h) times the rise of the surface sends the whole pulse towards the
  // outlet; at rest it would split into two halves running apart.
  start_from(
      channel, level_at(-10), [&](double x, double y) { return 10 + pulse(x, y); },
      [&](double x, double y) { return pulse(x, y) * std::sqrt(g / 10); });
  // In 180 s the pulse travels about 1783 m, from x = 1000 to 783 m past the outlet. A reflected
  // part would then stand near x = 1217, still inside the channel, where the check would see it.
  const Results results = run(
      channel, 0.55, 144, 1.25,
      continued + always_wet + "LIQUID BOUNDARY OPTIONS = 2\nPRESCRIBED ELEVATIONS = 0.\nPRESCRIBED VELOCITIES = 0.");
  EXPECT_LT(largest_gap(results.last("FREE SURFACE"), 0), 0.02 * 0.01);
}

TEST_P(Analytic, AContinuedRunEqualsAnUnbrokenOne) {
  const FlowCase basin(triangulate({.nx = 20, .ny = 4, .dx = 20, .dy = 20, .jitter = 0.2}), level_at(-3));
  start_from(basin, level_at(-3), [](double x, double) { return 3 + 0.2 * std::cos(pi * x / 400); });
  const Results whole = run(basin, 0.55, 20, 2, continued);
  // The order matters: the unbroken run needs the starting file, which the rename then replaces
  // with the results of the first half. The second half goes on from 20 s to 40 s.
  run(basin, 0.55, 10, 2, continued);
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  const Results second_half = run(basin, 0.55, 10, 2, continued);
  EXPECT_EQ(second_half.times.front(), 20);
  EXPECT_EQ(second_half.times.back(), 40);
  for (const char* name : {"WATER DEPTH", "VELOCITY U"})
    EXPECT_LT(largest_gap(second_half.last(name), [&](auto p) { return whole.last(name)[p]; }), 1e-8);
}

}  // namespace
}  // namespace quirval::test
