/*
 * Checks the dispersion relation and the spectral moments against answers found another way: a
 * Newton solution, known values at 0.1 Hz, closed integrals and sums done by hand. The moment
 * tests write a known spectrum, let direction_integral reduce it to one value per frequency, and
 * only then ask for the means, which read that reduced state. They fill node 0 and leave node 1
 * without energy, so that the answer for an empty sea is checked beside the real one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "waves/constants.h"
#include "waves/physics/dispersion.h"
#include "waves/physics/moments.h"

namespace quirval::test {
namespace {

using namespace waves;

TEST(Dispersion, MatchesANewtonSolutionAtEveryDepth) {
  const double omega = two_pi * 0.1;
  for (double depth = 0.01; depth <= 1000.0; depth *= 1.05) {
    // The shallow-water wavenumber ω/√(gh) starts the iteration. A start at k = 0 would not do:
    // the slope in the divisor below would be zero there.
    double k = omega / std::sqrt(gravity * depth);
    for (int iteration = 0; iteration < 50; ++iteration) {
      const double t = std::tanh(k * depth);
      k -= (k * t - omega * omega / gravity) / (t + k * depth * (1.0 - t * t));
    }
    EXPECT_NEAR(dispersion_wavenumber(0.1, depth) / k, 1.0, 1e-4) << depth;
  }
}

TEST(Dispersion, FillsTheMediumAndEmptiesShallowNodes) {
  const SpectralGrid grid({.min_frequency = 0.1});
  WaveMedium medium(2, grid);
  medium.depth[0] = 10.0;
  medium.depth[1] = 0.09;
  iniphy({}, grid, medium);
  EXPECT_NEAR(medium.k(0, 0), 0.068019, 7e-6);
  EXPECT_NEAR(medium.cg(0, 0), 8.0699, 8e-4);

  Spectrum f(2, grid);
  f.fill(1.0);
  ecrete(medium.depth, 0.1, f);
  EXPECT_EQ(f(0, 3, 7), 1.0);
  EXPECT_EQ(f(1, 3, 7), 0.0);
}

// E = f⁻⁵ exp(−1.25 (fp/f)⁴) has the moments m_n = Γ(1 − n/4) (1.25 fp⁴)^(n/4 − 1) / 4. The grid stops at 6 fp, so
// that the tails matter.
TEST(Moments, MatchThoseOfAPiersonMoskowitzSpectrum) {
  const SpectralGrid grid({.nplan = 4, .nf = 272, .min_frequency = 0.04, .frequency_ratio = 1.01});
  Spectrum f(2, grid);
  Vector k = nodal_field("K", 2, grid.nf);
  for (int jf = 0; jf < grid.nf; ++jf) {
    f(0, 1, jf) = std::pow(grid.freq[jf], -5) * std::exp(-1.25 * std::pow(0.1 / grid.freq[jf], 4)) / grid.dtheta;
    k(0, jf) = deep_wavenumber(grid.freq[jf]);
    k(1, jf) = 3.0;
  }
  FrequencySpectrum e(grid);
  e.direction_integral(f);
  // With fp = 0.1 Hz, 1.25 fp⁴ is 1.25e-4, so m(0) = 1 / 1.25e-4 / 4 = 2000 and m(0) / m(-1) is
  // about 0.1167 Hz.
  const auto m = [](int n) { return std::tgamma(1.0 - n / 4.0) * std::pow(1.25e-4, n / 4.0 - 1.0) / 4.0; };
  EXPECT_NEAR(e.spectrum_variance(0) / m(0), 1.0, 1e-4);
  EXPECT_NEAR(e.mean_freq_minus1(0), m(0) / m(-1), 2e-5);
  EXPECT_NEAR(e.mean_freq_m01(0), m(1) / m(0), 2e-5);
  EXPECT_NEAR(e.mean_freq_m02(0), std::sqrt(m(2) / m(0)), 2e-5);
  EXPECT_NEAR(e.peak_freq_discrete(0), 0.1, 5e-4);
  // E⁵ falls as f⁻²⁵ exp(−6.25 (fp/f)⁴), which gives b = 6.25e-4 and the ratio b^¼ Γ(5.75) / Γ(6),
  // about 0.1038 Hz: a little above the true peak.
  EXPECT_NEAR(e.peak_freq_weighted(0, 5.0), std::pow(6.25e-4, 0.25) * std::tgamma(5.75) / std::tgamma(6.0), 1e-6);
  EXPECT_NEAR(e.mean_wavenumber(0, k), deep_wavenumber(m(0) / m(-1)), 1e-5);

  EXPECT_EQ(e.mean_freq_m02(1), no_frequency);
  EXPECT_EQ(e.peak_freq_weighted(1, 8.0), no_frequency);
  EXPECT_EQ(e.mean_wavenumber(1, k), 3.0);
}

// Variance in the last bin alone, E = 1 m²/Hz at f with weight d: each mean takes the tail f⁻ᵀ above f only where
// its highest moment converges, and then in its lower moments too.
TEST(Moments, TakeTheTailOnlyWhereTheirHighestMomentConverges) {
  for (const double t : {1.0, 2.5}) {
    const SpectralGrid grid({.nplan = 4, .nf = 3, .min_frequency = 0.1, .frequency_ratio = 1.1, .tail_exponent = t});
    Spectrum spectrum(2, grid);
    for (int plane = 0; plane < 4; ++plane) spectrum(0, plane, 2) = 0.25 / grid.dtheta;
    FrequencySpectrum e(grid);
    e.direction_integral(spectrum);
    const double f = grid.freq[2], d = grid.dfreq[2];
    const bool tail = t > 1.0;
    const double m0 = tail ? d + f / (t - 1.0) : d;
    SCOPED_TRACE(t);
    EXPECT_DOUBLE_EQ(e.spectrum_variance(0), m0);
    EXPECT_DOUBLE_EQ(e.mean_freq_minus1(0), tail ? m0 / (d / f + 1.0 / t) : f);
    EXPECT_DOUBLE_EQ(e.mean_freq_m01(0), tail ? f * (d + f / (t - 2.0)) / m0 : f);
    // The second moment of f⁻ᵀ needs T > 3, so even at 2.5 the tail is left out of m0 as well, and
    // √(f² d / d) is f itself.
    EXPECT_DOUBLE_EQ(e.mean_freq_m02(0), f);
    EXPECT_DOUBLE_EQ(e.peak_freq_weighted(0, 5.0),
                     tail ? (d * f + f * f / (5.0 * t - 2.0)) / (d + f / (5.0 * t - 1.0)) : f);
    EXPECT_DOUBLE_EQ(e.peak_freq_discrete(0), f);

    DirectionalMoments directions;
    directions.integrate(spectrum, grid);
    // Equal energy in four opposite planes has no resultant, so the spread √(2(1 − r)) is √2
    // radians, about 81 degrees.
    EXPECT_NEAR(directions.directional_spread(0, m0), std::sqrt(2.0) / (std::numbers::pi / 180.0), 1e-12);

    EXPECT_EQ(e.spectrum_variance(1), 0.0);
    for (const double empty : {e.mean_freq_minus1(1), e.mean_freq_m01(1), e.mean_freq_m02(1), e.peak_freq_discrete(1),
                               e.peak_freq_weighted(1, 8.0), directions.directional_spread(1, 0.0)})
      EXPECT_EQ(empty, no_frequency);
  }
}

}  // namespace
}  // namespace quirval::test
