/*
 * Checks the source terms, both integrated over time and one formula at a time. SampleSea holds
 * the spectrum, wind and medium of a few nodes, and advance runs the integration on them; the
 * breaking and friction functions are also called directly. The integration tests switch off the
 * terms they do not study, so that what is left has a solution by hand. Other tests compare a node
 * alone with the same node in a block, or expect a stop with a given message.
 */
#include "frame/numerics/gamma.h"
#include "sample_sea.h"
#include "support/listing_capture.h"
#include "waves/sources/breaking.h"

namespace quirval::test {
namespace {

// Deep water, a wind, and the terms a sea needs to grow from nothing. Linear growth is the one
// that starts it, because the other wind input is proportional to the energy already there.
WaveSettings growth_settings(WindInput input, Whitecapping whitecapping) {
  return {.wave_time_step = 60.0,
          .grid = {.min_frequency = 0.05},
          .infinite_depth = true,
          .forcing = {.wind = true},
          .sources = {.source_terms = true,
                      .wind_input = {.svent = input, .linear_growth = LinearGrowth::cavaleri},
                      .whitecapping = {.option = whitecapping},
                      .quadruplets = {.option = QuadrupletMethod::dia}}};
}

struct GrowthCase {
  WindInput input;
  Whitecapping whitecapping;
  double tolerance;
};

class Growth : public testing::TestWithParam<GrowthCase> {};

TEST_P(Growth, ReachesThePiersonMoskowitzSeaInThreeDays) {
  SampleSea sample(growth_settings(GetParam().input, GetParam().whitecapping), {1000.0}, 15.0);
  // 72 × 60 steps of 60 s are three days. For a wind of 15 m/s the Pierson-Moskowitz relations
  // give a height of 0.24 × 15² / g, about 5.5 m, and a peak at 0.13 g / 15, about 0.085 Hz.
  sample.advance(72 * 60);
  EXPECT_NEAR(sample.hm0() / 5.5, 1.0, GetParam().tolerance);
  EXPECT_NEAR(sample.integrated(sample.f).peak_freq_weighted(0, 5.0) / 0.085, 1.0, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Winds, Growth,
                         testing::Values(GrowthCase{WindInput::janssen, Whitecapping::mean_steepness, 0.15},
                                         GrowthCase{WindInput::snyder, Whitecapping::mean_steepness, 0.25},
                                         GrowthCase{WindInput::yan, Whitecapping::saturation, 0.25}));

TEST(FrictionVelocity, FollowsTheLogarithmicProfile) {
  for (const auto& [speed, tau_wave] : {std::pair{5.0, 0.0}, {15.0, 0.0}, {15.0, 0.3}, {30.0, 2.0}}) {
    const SurfaceLayer layer = ustar1(speed, tau_wave, {});
    EXPECT_NEAR(layer.ustar / 0.41 * std::log(10.0 / layer.z0), speed, 1e-6);
  }
  // Without wind the logarithmic profile gives no stress, and the result rests on a floor just
  // above the wave stress: 0.1 + 0.00001.
  EXPECT_NEAR(ustar1(0.0, 0.1, {}).ustar, std::sqrt(0.10001), 1e-12);
  EXPECT_NEAR(ustar2(20.0), 20.0 * std::sqrt(2.1e-3), 1e-12);
}

TEST(Integration, AVaryingWindIsReadAtTheEndOfEachSubIterationAndWeighted) {
  WaveSettings settings = growth_settings(WindInput::none, Whitecapping::none);
  settings.forcing.stationary_wind = false;
  settings.sources.subiterations = 2;
  settings.sources.cimpli = 0.25;
  settings.sources.quadruplets = {};
  // With no limiter, quadruplets or whitecapping, linear growth is the only term left, and its sum
  // can be done exactly.
  settings.sources.limiter = GrowthLimiter::none;
  SampleSea sample(settings);
  std::vector<double> times;
  sample.advance(1, [&](double time, WindState& wind) {
    times.push_back(time);
    wind.u[0] = 20.0;
  });
  EXPECT_EQ(times, (std::vector{30.0, 60.0}));
  const double ustar = 20.0 * std::sqrt(2.1e-3);
  const double filter = std::exp(-power<4>(gravity / (28.0 * two_pi * ustar * sample.grid.freq[5])));
  const double rate = 1.5e-3 * power<4>(ustar) * filter / (gravity * gravity);
  // The first 30 s start from a calm, so only the new wind counts, with its weight cimpli of 0.25:
  // 7.5 s. In the next 30 s the old and the new wind are both 20 m/s and count in full. Together
  // that is 37.5 s of growth.
  EXPECT_NEAR(sample.f(0, 6, 5) / (rate * (0.25 * 30.0 + 30.0)), 1.0, 1e-12);  // along x
  // Plane 18 points against the wind and must receive nothing.
  EXPECT_EQ(sample.f(0, 18, 5), 0.0);
}

TEST(Integration, BottomFrictionDecaysExponentiallyUnlessLimited) {
  const auto left_after = [](int steps, GrowthLimiter limiter) {
    SampleSea sample({.wave_time_step = 10.0,
                      .grid = {.min_frequency = 0.1},
                      .sources = {.limiter = limiter, .bottom_friction = {BottomFriction::linear}}},
                     {10.0});
    sample.f(0, 0, 0) = 100.0;
    sample.advance(steps);
    return sample.f(0, 0, 0);
  };
  EXPECT_NEAR(left_after(100, GrowthLimiter::none) / (100.0 * std::exp(-2.8945e-4 * 1000.0)), 1.0, 1e-4);
  // The limiter allows 6.2e-5 f⁻⁵ × 10 / 1200, and f⁵ is 1e-5 at 0.1 Hz, so the loss is about
  // 0.052. Friction alone would take about 0.29 in the same 10 s, so the limit is what decides.
  EXPECT_NEAR(100.0 - left_after(1, GrowthLimiter::by_frequency), 6.2e-5 * 10.0 / (1200.0 * 1e-5), 1e-12);
}

TEST(Integration, HeightsAreCappedByTheDepth) {
  // With no sub-iterations the source terms do nothing, and a change can come from the cap alone.
  // The height is cut to 2 m in 2 m of water, while the deep node must stay identical to the last
  // bit.
  SampleSea sample({.sources = {.subiterations = 0}}, {2.0, 50.0});
  sample.fill_jonswap(0.01, 0.1);
  const double before = sample.hm0(1);
  sample.advance(1);
  EXPECT_NEAR(sample.hm0(0), 2.0, 1e-12);
  EXPECT_EQ(sample.hm0(1), before);
}

TEST(Integration, AnEmptySeaUnderAStormTakesTheTailFromTheFirstFrequency) {
  WaveSettings settings = growth_settings(WindInput::snyder, Whitecapping::mean_steepness);
  settings.grid.min_frequency = 0.5;
  // Snyder's input multiplies the energy present, so without linear growth an empty sea has to
  // stay exactly empty, even though the whole grid lies far above the frequencies of a 40 m/s
  // wind.
  settings.sources.wind_input.linear_growth = LinearGrowth::none;
  SampleSea sample(settings, {1000.0}, 40.0);
  sample.advance(1);
  EXPECT_EQ(sample.variance(), 0.0);
}

TEST(Integration, ANodeDoesNotDependOnItsBlock) {
  WaveSettings settings = growth_settings(WindInput::janssen, Whitecapping::saturation);
  settings.wave_time_step = 2.0;
  settings.infinite_depth = false;
  settings.sources.bottom_friction.option = BottomFriction::linear;
  settings.sources.breaking.option = BreakingFormula::weibull;
  settings.sources.triads.option = TriadMethod::lumped;
  std::vector<double> depths;
  // Three nodes more than a block holds make a second, short block, with the compared node at its
  // end. Anything carried over from the first block or from a neighbour would make the result
  // differ from the run with that node alone.
  depths.reserve(block_size + 3);
  for (int node = 0; node < block_size + 3; ++node) depths.push_back(8.0 - 0.2 * node);
  const auto run = [&](const std::vector<double>& nodes) {
    SampleSea sample(settings, nodes, 12.0);
    sample.fill_jonswap(0.002, 0.1);
    const Vector rate = sample.advance(2);
    const int last = sample.f.npoin() - 1;
    return std::array{sample.variance(last), sample.f(last, 1, 15), sample.wind.tau_wave[last], rate[last]};
  };
  const std::array alone = run({depths.back()});
  // Compares without a tolerance: the arithmetic for a node must be the same wherever it stands.
  EXPECT_EQ(run(depths), alone);
  // Guards against a comparison of two empty seas.
  EXPECT_GT(alone[0], 0.0);
}

TEST(Integration, RefusesWhatItCannotUse) {
  struct Case {
    SourceSettings sources;
    std::string_view message;
  };
  const auto quadrature = QuadrupletMethod::gaussian_quadrature;
  for (const Case& row : std::vector<Case>{
           {{.limiter = GrowthLimiter{3}}, "UNKNOWN LIMITING FACTOR:3"},
           {{.diaghf = DiagnosticTail{2}}, "UNKNOWN: DIAGHF=2"},
           {{.breaking = {BreakingFormula{5}}}, "BREAKING FORMULATION NOT PROGRAMMED: 5"},
           {{.breaking = {.option = BreakingFormula::excess, .excess = {.ifcar = CharacteristicFrequency{7}}}},
            "IFCAR=7"},
           {{.breaking = {.option = BreakingFormula::weighted, .weighted = {.weighting = HeightWeighting{3}}}},
            "WEIGHTING"},
           {{.quadruplets = {QuadrupletMethod::dia, 0.6}}, "THE VALUE HERE IMPOSED IS : 0.6000"},
           {{.quadruplets = {.option = quadrature, .gqm = {.iq_om1 = 5}}}, "VALEUR INCONNUE DE IQ_OM1"},
           {{.quadruplets = {.option = quadrature, .gqm = {.nomega = 0}}}, "AT LEAST ONE ANGLE"}}) {
    WaveSettings settings{.sources = row.sources};
    settings.sources.source_terms = true;
    // Both the construction and the first step are inside, so a setting may be refused in either.
    EXPECT_TRUE(stops_with(row.message, [&] { SampleSea(settings).advance(1); }));
  }
  EXPECT_TRUE(stops_with("WIND PRESENT, BUT SVENT NOT CORRECT", [] { SampleSea({.forcing = {.wind = true}}); }));
}

// A wind needs a term that reads its friction velocity; an option number that names no term reads none.
TEST(Integration, AWindIsRefusedOnlyWhenNoTermUsesIt) {
  struct Case {
    int svent, linear_growth, whitecapping;
    bool refused;
  };
  // With svent at 0, linear growth 1 or whitecapping 2 is enough by itself, while linear growth 2
  // and whitecapping 1 are not. A negative svent is refused in spite of both.
  for (const Case& row : std::vector<Case>{
           {-1, 1, 2, true}, {0, 0, 1, true}, {0, 2, 1, true}, {0, 2, 2, false}, {0, 1, 0, false}, {4, 0, 0, false}}) {
    const WaveSettings settings{
        .forcing = {.wind = true},
        .sources = {.wind_input = {.svent = WindInput{row.svent}, .linear_growth = LinearGrowth{row.linear_growth}},
                    .whitecapping = {.option = Whitecapping{row.whitecapping}}}};
    const bool refused =
        static_cast<bool>(stops_with("WIND PRESENT, BUT SVENT NOT CORRECT", [&] { SampleSea sample(settings); }));
    EXPECT_EQ(refused, row.refused) << row.svent << " " << row.linear_growth << " " << row.whitecapping;
  }
}

TEST(Breaking, TheFractionOfBreakingWaves) {
  struct Case {
    QbMethod method;
    double b, expected, tolerance;
  };
  using enum QbMethod;
  // Bisection solves (1 − Qb) / ln Qb = −b². For b = 0.5 the root is 0.01983: 0.98017 / −3.9206 =
  // −0.25. For b = 0.1 it is near exp(−100), about 4e-44, hence the tiny tolerance. The parabola
  // gives (2b − 1)² and the seventh power 2.4 b⁷, which passes 1 at b = 0.95 and is held there.
  for (const Case& row : std::vector<Case>{{bisection, 0.02, 0.0, 1e-5},
                                           {bisection, 0.1, 0.0, 1e-43},
                                           {bisection, 0.5, 0.01983, 1e-5},
                                           {bisection, 0.8, 0.37891, 1e-5},
                                           {corrected_parabola, 0.5, 0.01983, 1e-4},
                                           {corrected_parabola, 0.8, 0.37891, 1e-3},
                                           {parabola, 0.75, 0.25, 1e-15},
                                           {seventh_power, 0.5, 0.01875, 1e-15},
                                           {seventh_power, 0.95, 1.0, 0.0}})
    EXPECT_NEAR(breaking_qb(row.b, row.method), row.expected, row.tolerance) << row.b;
}

TEST(Breaking, TheWeibullIntegralApproachesAFineQuadrature) {
  for (const auto& [shape, tolerance] : {std::pair{WeibullShape::variable, 0.05}, {WeibullShape::rayleigh, 0.12}}) {
    for (int percent = 20; percent <= 60; ++percent) {
      // At two heights the ten points of the rule straddle a front of the integrand, and do worse.
      const bool straddles = shape == WeibullShape::variable && (percent == 34 || percent == 59);
      const double ratio = 0.01 * percent;
      // The exponent rises from about 1.2 at a ratio of 0.20 to about 48 at 0.60, and has no bound
      // as the ratio nears 0.65, so the heights stop short of that.
      const double n = shape == WeibullShape::variable ? 1.0 + 0.7 * power<2>(std::tan(half_pi * ratio / 0.65)) : 1.0;
      const double w = std::pow(std::tgamma(1.0 + 1.0 / n), n);
      double fine = 0.0;
      // A midpoint rule over u = H² / Hrms², whose mean is 1 by the choice of w.
      for (double u = 0.001; u < 40.0; u += 0.002) {
        const double density = n * w * std::pow(u, n - 1.0) * std::exp(-w * std::pow(u, n));
        // expm1 keeps the small breaking probabilities of low waves, which 1 − exp would round
        // away. It is negative here, so the subtraction adds.
        fine -= 0.002 * u * density * std::expm1(-power<10>(u * power<2>(ratio / 0.54)));
      }
      const BreakingSettings settings{.option = BreakingFormula::weibull, .weibull = {.shape = shape}};
      // In 1 m of water a variance of ratio² / 8 makes Hrms equal to the ratio.
      EXPECT_NEAR(breaking_rate(settings, {ratio * ratio / 8.0, 0.5, 1.0}) / -fine, 1.0, straddles ? 0.14 : tolerance)
          << ratio;
    }
  }
}

// The published dissipations, over the energy Hrms² / 8, for long waves of Hrms = 1 m in 2 m of water.
TEST(Breaking, RatesAreThoseOfTheBoreModels) {
  const SurfState surf{.variance = 0.125, .frequency = 0.001, .depth = 2.0};
  // The factor 8 comes from dividing by the energy Hrms² / 8.
  const double bore = -3.0 * std::sqrt(std::numbers::pi) / 16.0 * 0.001 * 8.0;
  const auto weighted = [&](HeightWeighting weighting) {
    return breaking_rate({.option = BreakingFormula::weighted, .weighted = {.weighting = weighting}}, surf);
  };
  EXPECT_NEAR(weighted(HeightWeighting::uniform), bore / (power<4>(0.42) * 32.0), 1e-14);
  EXPECT_NEAR(weighted(HeightWeighting::skewed),
              bore / (0.42 * 0.42 * 8.0) * (1.0 - std::pow(1.0 + power<-2>(0.84), -2.5)), 1e-14);
  for (const MaximumHeight method : {MaximumHeight::depth_limited, MaximumHeight::steepness_limited}) {
    const BreakingSettings saturated{.option = BreakingFormula::fraction,
                                     .fraction = {.gamma = 0.4, .hm_method = method}};
    // The largest height is 0.4 × 2 = 0.8 m, less than Hrms, so all waves break and the rate is
    // −0.25 f Hm² × 8. For waves this long the steepness limit comes down to the depth limit, so
    // both methods agree.
    EXPECT_NEAR(breaking_rate(saturated, surf), -0.25 * 0.001 * 0.64 * 8.0, 1e-8);
  }
  // m0 / h² is 0.125 / 4 = 0.031, above the threshold of 0.009; below it the root would have no
  // real value.
  EXPECT_NEAR(breaking_rate({BreakingFormula::excess}, surf),
              -1.8 * std::sqrt(gravity * 0.125 / 8.0 * (0.125 / 4.0 - 0.009)), 1e-5);
}

// The uniform weighting gives dm0/dt = −a m0^3.5. An empty triad sector takes the path that updates every bin.
TEST(Breaking, SubStepsFollowTheExactDecay) {
  for (const double ratio : {1.0, 1.01}) {
    for (const TriadMethod triads : {TriadMethod::none, TriadMethod::pairs}) {
      // The four planes are a right angle apart, so no pair falls in the triad sector given below.
      // Triads then add nothing, and both paths must follow the same decay.
      const BreakingSettings breaking{
          .option = BreakingFormula::weighted,
          .weighted = {.weighting = HeightWeighting::uniform, .ifcar = CharacteristicFrequency::fpd},
          .substeps = 200,
          .dt_ratio = ratio};
      SampleSea sample(
          {.wave_time_step = 10.0,
           .grid = {.nplan = 4, .min_frequency = 0.1},
           .sources = {.breaking = breaking, .triads = {.option = triads, .angle_min = 0.1, .angle_max = 0.2}}},
          {2.0});
      sample.f(0, 0, 0) = 10.0;
      const double start = sample.variance();
      // The uniform rate with Hrms⁵ = (8 m0)^2.5 in place of 1. The exact solution checked below
      // is m0⁻²·⁵ = start⁻²·⁵ + 2.5 a t, with t = 10 s.
      const double a = 192.0 * std::sqrt(two_pi) * 0.1 / (power<4>(0.42) * 32.0);
      sample.advance(1);
      EXPECT_NEAR(sample.variance() / std::pow(std::pow(start, -2.5) + 2.5 * a * 10.0, -0.4), 1.0, 2e-3);
    }
  }
}

TEST(LogGamma, MatchesTheLibrary) {
  // The tolerance is absolute because ln Γ is zero at 1 and 2, where a relative error means
  // nothing.
  for (double x = 0.5; x <= 100.0; x *= 1.07) EXPECT_NEAR(log_gamma_lanczos(x), std::lgamma(x), 1e-9) << x;
}

}  // namespace
}  // namespace quirval::test
