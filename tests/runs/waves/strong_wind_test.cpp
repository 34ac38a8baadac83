// A steady wind over a sea without fetch: every point of a small frozen domain grows the same sea. The stress that
// the wind puts on the sea follows from the stress that the waves support through the logarithmic profile of the
// wind, and the run must give what that law gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double gravity = 9.81;  // m/s²

/// The total stress u*², m²/s², of a wind of `speed` at 10 m over a sea whose waves support `tau_wave`: the profile
/// u* ln(z/z0)/κ with the roughness α u*² / (g √(1 − τw/τ)) (or that of a smooth surface, if larger), by Newton's
/// method on u*, with the stress kept above τw + 1e-5.
double total_stress(double speed, double tau_wave) {
  constexpr double kappa = 0.41, charnock = 0.01, height = 10.0, first_drag = 1.2875e-3;
  const double floor = tau_wave + 1e-5;
  double tau = std::max(first_drag * speed * speed, floor);
  for (int iteration = 1; iteration <= 15; ++iteration) {
    const double ustar = std::sqrt(tau), share = tau_wave / tau;
    const double z0 = std::max(1e-6 / ustar, charnock * tau / (gravity * std::sqrt(1.0 - share)));
    const double log_height = std::log(height / z0);
    const double residual = ustar - kappa * speed / log_height;
    const double slope =
        1.0 - 2.0 * kappa * speed * (1.0 - 1.5 * share) / (log_height * log_height * ustar * (1.0 - share));
    const double next = std::max(std::pow(ustar - residual / slope, 2), floor);
    const double change = std::abs(next - tau) / tau;
    tau = next;
    if (change <= 1e-7) break;
  }
  return tau;
}

/// The wave results of `steps` one-minute steps of a frozen cell of `depth`, whose waves are set by `waves` besides
/// the files, the step, 24 directions and no propagation. The run must end well.
Results frozen_sea(double depth, int steps, const std::string& waves) {
  const FlowCase flow(triangulate({.nx = 1, .ny = 1, .dx = 100, .dy = 100}), [&](double, double) { return -depth; });
  std::filesystem::copy("Q2DGEO", "ODKGEO");
  std::string lines;
  for (int number = 0; const int point : boundary_points(flow.triangulation()))
    lines += compose("2 2 2 0 0 0 0 2 0 0 0 {} {}\n", point + 1, ++number);
  write_file("ODKCLI", lines);
  write_file("ODKCAS", compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                               "WAVE TIME STEP = 60.\nNUMBER OF WAVE STEPS = {}\nGRAPHIC PRINTOUT PERIOD = 1\n"
                               "NPLAN = 24\nPROPAGATION = NO\nWIND = YES\nSOURCE TERMS = YES\nSVENT = 1\n{}",
                               steps, waves));
  const Outcome outcome = flow.run(
      compose("TIME STEP = 60.\nNUMBER OF TIME STEPS = {}\nINITIAL CONDITIONS = 'ZERO ELEVATION'\nPROPAGATION = NO\n"
              "ADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 1\n",
              steps));
  EXPECT_TRUE(outcome.correct()) << outcome.tail();
  return read_results("ODKRES");
}

/// Over shallow water the bottom, breaking and triads act too.
const std::string shallow_sources =
    "BOTTOM FRICTION OPTION = 1\nBOTTOM FRICTION COEFFICIENT = 0.038\nBREAKING OPTION = 1\nTRIAD OPTION = 1\n";

struct WindySea {
  const char* name;
  double wind;   ///< m/s
  double depth;  ///< m
  std::string keywords = {};
};

class StrongWind : public testing::TestWithParam<WindySea> {};

TEST_P(StrongWind, DragFollowsTheStressOfTheWaves) {
  const WindySea& sea = GetParam();
  const Results waves =
      frozen_sea(sea.depth, 60,
                 compose("GRAPHIC VARIABLES = 'HM0,US,CD,Z0,WS'\nUNIFORM WIND X = {}\n"
                         "WHITECAPPING OPTION = 1\nQUADRUPLET OPTION = 1\nLINEAR GROWTH OPTION = 1\n{}",
                         sea.wind, sea.keywords));
  ASSERT_EQ(waves.steps.size(), 61u);
  // Each step's friction velocity comes from the stress of the waves that the step before left.
  for (std::size_t step = 1; step < waves.steps.size(); ++step) {
    SCOPED_TRACE(compose("at {} s", waves.times[step]));
    const double tau_wave = waves.steps[step - 1].at("WAVE STRESS")[0];
    const double tau = total_stress(sea.wind, tau_wave);
    const double share = std::min(tau_wave / tau, 0.999);
    EXPECT_NEAR(waves.steps[step].at("USTAR")[0], std::sqrt(tau), 1e-6 * std::sqrt(tau));
    EXPECT_NEAR(waves.steps[step].at("CD")[0], tau / (sea.wind * sea.wind), 1e-6 * tau / (sea.wind * sea.wind));
    EXPECT_NEAR(waves.steps[step].at("Z0")[0], 0.01 * tau / (gravity * std::sqrt(1.0 - share)), 1e-6 * tau);
  }
}

/// The wave number of frequency f over depth h, rad/m.
double wave_number(double f, double h) {
  const double omega = 2.0 * std::numbers::pi * f;
  double k = omega * omega / gravity;
  for (int i = 0; i < 100; ++i) k = omega * omega / (gravity * std::tanh(k * h));
  return k;
}

// A JONSWAP sea of 2 m at 0.15 Hz under a wind of 20 m/s along x, in one step whose friction velocity the smooth
// sea gives: the stress that the waves take is the wind's growth rate integrated over the spectrum, with the tail
// above the last frequency. Here the tail takes two thirds of it, and the waves 0.62 of the wind's stress.
TEST(StrongWindStress, IsTheGrowthOfTheSpectrumIntegrated) {
  constexpr double wind = 20.0, depth = 1000.0, hm0 = 2.0, fp = 0.15, pi = std::numbers::pi;
  constexpr int nplan = 24, nf = 30;
  constexpr double fmin = 0.04, ratio = 1.1, kappa = 0.41, beta_max = 1.2, shift = 0.011, densities = 1.225 / 1025.0;
  const Results waves =
      frozen_sea(depth, 1,
                 compose("GRAPHIC VARIABLES = 'US,Z0,WS'\nUNIFORM WIND X = {}\nINITIAL SPECTRUM TYPE = 6\n"
                         "INITIAL HM0 = {}\nINITIAL PEAK FREQUENCY = {}\nINITIAL MAIN DIRECTION 1 = 90.\n",
                         wind, hm0, fp));
  ASSERT_EQ(waves.steps.size(), 2u);

  // The smooth sea's friction velocity and roughness, before any stress of the waves.
  const double tau = total_stress(wind, 0.0), ustar = std::sqrt(tau), z0 = 0.01 * tau / gravity;
  EXPECT_NEAR(waves.steps[1].at("USTAR")[0], ustar, 1e-9);
  EXPECT_NEAR(waves.steps[1].at("Z0")[0], z0, 1e-12);

  // JONSWAP (γ 3.3, σ 0.07 and 0.09) with Goda's constant for the height, spread as cos⁴ about the wind.
  const double alpha =
      0.0624 / (0.23 + 0.0336 * 3.3 - 0.185 / (1.9 + 3.3)) * hm0 * hm0 * std::pow(2 * pi * fp, 4) / (gravity * gravity);
  const auto energy = [&](double f) {
    const double sigma = f < fp ? 0.07 : 0.09;
    return alpha * gravity * gravity / (std::pow(2 * pi, 4) * std::pow(f, 5)) * std::exp(-1.25 * std::pow(fp / f, 4)) *
           std::pow(3.3, std::exp(-0.5 * std::pow((f - fp) / (sigma * fp), 2)));
  };
  const double dtheta = 2 * pi / nplan;
  const auto lobe = [&](double theta) {
    const double c = std::cos(theta - pi / 2);
    const double value = c > 0.0 ? std::pow(c, 4) / (3.0 * pi / 8.0) : 0.0;
    return value < 1e-9 ? 0.0 : value;
  };
  double tx = 0.0, ty = 0.0, last_downwind = 0.0, f_last = 0.0;
  for (int jf = 0; jf < nf; ++jf) {
    const double f = fmin * std::pow(ratio, jf), omega = 2 * pi * f;
    const double df = 0.5 * (ratio - 1.0) * ((jf > 0 ? f / ratio : 0.0) + (jf + 1 < nf ? f : 0.0));
    const double c = omega / wave_number(f, depth);
    for (int j = 0; j < nplan; ++j) {
      const double theta = j * dtheta, cosine = std::cos(theta - pi / 2);
      const double spectrum = energy(f) * lobe(theta);
      double beta = 0.0;
      if (cosine > 0.01) {
        const double x = (ustar / c + shift) * cosine, log_mu = std::log(gravity * z0 / (c * c)) + kappa / x;
        if (log_mu < 0.0)
          beta = omega * densities * beta_max / (kappa * kappa) * std::exp(log_mu) * x * x * std::pow(log_mu, 4);
      }
      const double gain = f * df * dtheta * 2 * pi / densities * beta * spectrum;
      tx += std::sin(theta) * gain;
      ty += std::cos(theta) * gain;
      if (jf == nf - 1) last_downwind += std::pow(std::max(cosine, 0.0), 3) * spectrum;
    }
    f_last = f;
  }
  // The tail: ∫ (βm/κ²) μ ln⁴μ dY/Y from the last frequency to Y = 1, Y = ω √(z0/g), by 50 rectangles.
  const double a = std::min(gravity * z0 / tau, 0.11), zc = a * tau / gravity;
  const double y1 = std::max(2 * pi * f_last, 0.05 * gravity / ustar) * std::sqrt(zc / gravity), dy = (1.0 - y1) / 50;
  double sum = 0.0;
  for (int m = 0; m < 50; ++m) {
    const double y = y1 + m * dy, omega = y * std::sqrt(gravity / zc), c = gravity / omega, x = ustar / c + shift;
    const double mu = std::min(gravity * zc / (c * c) * std::exp(std::min(kappa / x, 20.0)), 1.0);
    sum += beta_max / (kappa * kappa) * mu * std::pow(std::min(std::log(mu), 0.0), 4) / y * dy;
  }
  const double tail =
      tau * std::pow(2 * pi, 4) * std::pow(f_last, 5) * dtheta / (gravity * gravity) * last_downwind * sum;
  const double tau_wave = std::hypot(tx + tail, ty);
  EXPECT_NEAR(waves.steps[1].at("WAVE STRESS")[0], tau_wave, 1e-6 * tau_wave);
}

INSTANTIATE_TEST_SUITE_P(Winds, StrongWind,
                         testing::Values(WindySea{"Moderate", 10.0, 1000.0}, WindySea{"Strong", 20.0, 1000.0},
                                         WindySea{"StrongShallow", 20.0, 10.0, shallow_sources},
                                         WindySea{"StrongVeryShallow", 20.0, 5.0, shallow_sources}),
                         [](const auto& sea) { return std::string(sea.param.name); });

}  // namespace
}  // namespace quirval::test
