/*
 * Checks the nonlinear wave interaction source terms, quadruplets and triads, against reference
 * values, conservation laws, symmetry, finite differences and an analytic limit. The quadruplet
 * tests mostly build a SampleSea, fill its spectrum and pass it to a helper that runs the chosen
 * method on zeroed source terms; the results are then summed over directions or compared bin by
 * bin. Others call the building blocks directly: partner stencils, configuration tables,
 * Gauss-Legendre nodes and the triad sector. Expected values are tied to band and plane indices,
 * so changing a grid or a peak moves what they refer to.
 */
#include "frame/numerics/constants.h"
#include "sample_sea.h"
#include "support/listing_capture.h"
#include "waves/sources/quadruplets/quadrature.h"

namespace quirval::test {
namespace {

constexpr std::array all_methods{QuadrupletMethod::dia, QuadrupletMethod::multiple_dia,
                                 QuadrupletMethod::gaussian_quadrature};

// The peak lies exactly on band 10, and the band numbers in the tests are read relative to it: 9
// is just below the peak, 13 is three bands above.
SampleSea wind_sea(QuadrupletMethod method, int nplan = 36) {
  SampleSea sample({.grid = {.nplan = nplan, .nf = 36}, .infinite_depth = true, .sources = {.quadruplets = {method}}});
  sample.fill_jonswap(0.01, sample.grid.freq[10]);
  return sample;
}

// Quadruplets is built afresh from the sample's settings on every call, so a test may change the
// settings or the spectrum between two calls and both take effect.
SourceTerms transfer(const SampleSea& sample) {
  const ListingCapture listing;
  SourceTerms terms = sample.no_terms();
  Quadruplets(sample.settings.sources.quadruplets, sample.grid).add(sample.block(), terms);
  return terms;
}

TEST(Quadruplets, ApproachTheFullTransferIntegral) {
  constexpr std::array<std::pair<int, double>, 4> exact{{{7, 0.99e-4}, {8, 4.95e-4}, {9, 17.6e-4}, {13, -7.2e-4}}};
  for (const QuadrupletMethod method : all_methods) {
    const SampleSea sample = wind_sea(method);
    const FrequencySpectrum gain = sample.integrated(transfer(sample).tot);
    for (const auto& [jf, expected] : exact) {
      // A positive ratio means the right sign, also for band 13, where both numbers must be
      // negative. Closeness within 15% is asked only of the quadrature, and of the multiple DIA at
      // band 9.
      EXPECT_GT(gain(0, jf) / expected, 0.0);
      if (method == QuadrupletMethod::gaussian_quadrature || (method == QuadrupletMethod::multiple_dia && jf == 9)) {
        EXPECT_NEAR(gain(0, jf) / expected, 1.0, 0.15) << "frequency " << jf;
      }
    }
  }
}

/// What the transfer fails to keep, relative to what it moves.
struct Imbalance {
  double action = 0.0;
  double energy = 0.0;
  double symmetry = 0.0;
};

/// For a spectrum cut to the middle of a grid that is `refinement` times finer than the ratio 1.1.
Imbalance imbalance(QuadrupletMethod method, int refinement) {
  // The ratio is the refinement-th root of 1.1, so band 10 * refinement has the same frequency at
  // each refinement. At 4 the grid has 144 bands and the peak is band 40.
  SampleSea sample({.grid = {.nplan = 36, .nf = 36 * refinement, .frequency_ratio = std::pow(1.1, 1.0 / refinement)},
                    .infinite_depth = true,
                    .sources = {.quadruplets = {method}}});
  const SpectralGrid& grid = sample.grid;
  sample.fill_jonswap(0.01, grid.freq[10 * refinement]);
  for (int jf = 0; jf < grid.nf; ++jf) {
    // Variance stays only in bands 9 to 21, or 36 to 84 at refinement 4, which leaves empty bands
    // at both ends of the grid to receive what is transferred.
    if (jf >= 9 * refinement && jf <= 21 * refinement) continue;
    for (int plane = 0; plane < grid.nplan; ++plane) sample.f(0, plane, jf) = 0.0;
  }
  const Spectrum tot = transfer(sample).tot;
  double action = 0.0, moved_action = 0.0, energy = 0.0, moved_energy = 0.0, asymmetry = 0.0;
  for (int jf = 0; jf < grid.nf; ++jf) {
    for (int plane = 0; plane < grid.nplan; ++plane) {
      const double gain = tot(0, plane, jf);
      // Action is variance over frequency, and band widths on a geometric grid grow with
      // frequency. The two factors cancel, so the plain sum of gains measures action, and
      // weighting by frequency measures energy.
      action += gain;
      moved_action += std::abs(gain);
      energy += grid.freq[jf] * gain;
      moved_energy += grid.freq[jf] * std::abs(gain);
      // The sea is symmetric about plane 0, so each plane must match its mirror image: with 36
      // planes, 1 against 35.
      asymmetry += std::abs(gain - tot(0, grid.turned(0, -plane), jf));
    }
  }
  // If nothing were transferred, the ratios would be 0/0, and NaN fails every EXPECT_LT, so an
  // idle source term cannot pass.
  return {std::abs(action) / moved_action, std::abs(energy) / moved_energy, asymmetry / moved_action};
}

TEST(Quadruplets, ConserveActionAndEnergyAndKeepTheSymmetry) {
  for (const QuadrupletMethod method : all_methods) {
    const Imbalance lost = imbalance(method, 1);
    EXPECT_LT(lost.action, 1e-12);
    EXPECT_LT(lost.symmetry, 1e-12);
    EXPECT_LT(lost.energy, method == QuadrupletMethod::gaussian_quadrature ? 0.03 : 1e-12);
  }
  // The quadrature puts each wave at the nearest frequency, so its energy error shrinks with the frequency step.
  EXPECT_LT(imbalance(QuadrupletMethod::gaussian_quadrature, 4).energy, 0.03 / 4);
}

// The derivative leaves out the quadruplets in which two waves share the bin: there are none in the DIA on this grid.
TEST(Quadruplets, DiaDerivativeMatchesAFiniteDifference) {
  SampleSea sample = wind_sea(QuadrupletMethod::dia);
  const SourceTerms before = transfer(sample);
  // The step is relative, so the bin must not be empty. Plane 2 of 36 is 20 degrees off the wind
  // axis, where the cos² spreading still leaves variance.
  const double change = 1e-6 * sample.f(0, 2, 13);
  sample.f(0, 2, 13) += change;
  EXPECT_NEAR((transfer(sample).tot(0, 2, 13) - before.tot(0, 2, 13)) / change / before.der(0, 2, 13), 1.0, 1e-5);
}

TEST(Quadruplets, QuadratureDerivativeMatchesAFiniteDifference) {
  SampleSea sample = wind_sea(QuadrupletMethod::gaussian_quadrature, 12);
  const GqmConfiguration distinct_bins{{3, 2.9}, {1, 1.4}, {2, 2.2}, 1, {{{2, -1, 5.0}, {0, 1, 3.0}}}};
  // Captures by reference and reloads the block on each call, so the second evaluation sees the
  // altered bin.
  const auto evaluate = [&] {
    SourceTerms terms = sample.no_terms();
    gqm_source({&distinct_bins, 1}, 0.0, sample.block(), terms);
    return terms;
  };
  for (int jf = 0; jf < 36; ++jf) {
    // Values between 1 and 3 leave no bin empty and make neighbours differ, and they suit the
    // absolute step of 1e-6 below.
    for (int plane = 0; plane < 12; ++plane) sample.f(0, plane, jf) = 2.0 + std::sin(plane + 0.7 * jf);
  }
  const SourceTerms before = evaluate();
  sample.f(0, 2, 13) += 1e-6;
  EXPECT_NEAR((evaluate().tot(0, 2, 13) - before.tot(0, 2, 13)) / 1e-6 / before.der(0, 2, 13), 1.0, 1e-5);
}

TEST(Quadruplets, APartnerOnAFrequencyOfTheGridGetsAllTheWeight) {
  const SpectralGrid grid({});
  for (const auto& [factor, shift] : {std::pair{1.0 + 0.21, 2}, {1.1, 1}, {1.0, 0}, {1.0 / 1.21, -2}}) {
    const PartnerStencil stencil = Partner(grid, factor, 0.0).stencil(grid, 10);
    double index = 0.0;
    // The weighted mean of the two bands is a whole number only when one band has the full weight:
    // factor 1.21 is 1.1², so band 10 must give 12, while an even split with band 13 would give
    // 12.5.
    for (int level = 0; level < 2; ++level) index += stencil.weight[level][0] * stencil.frequency[level].jf;
    EXPECT_NEAR(index, 10 + shift, 1e-12);
  }
  EXPECT_NEAR(angles(0.25).plus / radians_per_degree, 11.48, 0.005);
  EXPECT_NEAR(angles(0.25).minus / radians_per_degree, 33.56, 0.005);
}

TEST(Quadruplets, ShallowWaterStrengthensTheDiscreteTransfer) {
  for (const QuadrupletMethod method : {QuadrupletMethod::dia, QuadrupletMethod::multiple_dia}) {
    // Both nodes receive the same spectrum, so the ratio between node 0, 1 m deep, and node 1,
    // 5000 m deep, shows the effect of depth alone.
    SampleSea sample({.sources = {.quadruplets = {method}}}, {1.0, 5000.0});
    sample.fill_jonswap(0.01, 0.1);
    const Spectrum tot = transfer(sample).tot;
    EXPECT_NEAR(tot(0, 0, 9) / tot(1, 0, 9), 4.4356, 1e-4);
  }
}

TEST(Quadruplets, QuadratureKeepsOnlyDefinedAndStrongConfigurations) {
  const SpectralGrid grid({});
  const ListingCapture listing;
  // With both cuts at zero nothing is dropped for being weak, so this count is the full 1280. The
  // strict bound of 2560 on the wider set below requires that some configurations are left out
  // even so.
  EXPECT_EQ(prenl3({.iq_om1 = 7, .global_cut = 0.0, .local_cut = 0.0}, grid).size(), 20U * 8 * 8);
  const std::vector<GqmConfiguration> wide = prenl3({.iq_om1 = 4, .global_cut = 0.0, .local_cut = 0.0}, grid);
  EXPECT_LT(wide.size(), 40U * 8 * 8);
  for (const GqmConfiguration& kept : wide) ASSERT_TRUE(std::isfinite(kept.geometries[1].strength));
  EXPECT_TRUE(prenl3({.global_cut = 1.0, .local_cut = 1.0}, grid).empty());
  EXPECT_TRUE(listing.contains("PART DE CONFIGURATIONS ANNULEES : 100"));

  SampleSea sample = wind_sea(QuadrupletMethod::gaussian_quadrature, 12);
  sample.settings.sources.quadruplets.gqm.spectrum_cut = 1.0;
  EXPECT_EQ(std::ranges::max(transfer(sample).tot.values()), 0.0);
}

TEST(GaussLegendre, IntegratesPolynomialsOfTwiceItsOrder) {
  for (const int count : {1, 2, 5, 8}) {
    double integral = 0.0;
    // A rule with n nodes is exact up to degree 2n - 1. The integral of (1 + x)^(2n - 1) over [-1,
    // 1] is 2^(2n) / 2n, which is 16 / 4 = 4 for n = 2.
    for (const auto& [node, weight] : gauss_legendre(count)) integral += weight * std::pow(1.0 + node, 2 * count - 1);
    EXPECT_NEAR(integral * 2 * count / std::pow(2.0, 2 * count), 1.0, 1e-12);
  }
}

TEST(Triads, TheSectorWrapsRoundAndFollowsTheConvention) {
  struct Case {
    double from, to;
    bool trigonometric;
    std::vector<int> planes;
  };
  const SpectralGrid grid({.nplan = 8});
  // Planes are 45 degrees apart. The sector from 300 to 45 passes through zero and takes 315, 0
  // and 45, hence planes 7, 0 and 1; the one from 10 to 20 falls between planes.
  for (const Case& row : std::vector<Case>{{0, 360, false, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           {0, 360, true, {0, 1, 2, 3, 4, 5, 6, 7}},
                                           {45.0001, 90, false, {1, 2}},
                                           {-45, 50, false, {0, 1, 7}},
                                           {300, 45, false, {0, 1, 7}},
                                           {-45, 10, true, {2, 3}},
                                           {10, 20, false, {}}}) {
    const auto stored = [&](double degrees) {
      // Trigonometric angles run the other way from the y axis: -45 to 10 is stored as 135 to 80,
      // so the minimum exceeds the maximum, and planes 2 and 3 at 90 and 135 degrees are expected.
      return (row.trigonometric ? 90.0 - degrees : degrees) * radians_per_degree;
    };
    const WaveSettings settings{.trigonometric_convention = row.trigonometric,
                                .sources = {.triads = {.angle_min = stored(row.from), .angle_max = stored(row.to)}}};
    EXPECT_EQ(preqt2(settings, grid).planes, row.planes) << row.from << " to " << row.to;
  }
}

TEST(Triads, TheLumpedMethodMovesVarianceToTheHarmonic) {
  SampleSea sample({.grid = {.nplan = 8, .nf = 100, .frequency_ratio = 1.03}}, {3.0, 100.0});
  sample.fill_jonswap(0.001, 0.1);
  Spectrum tot(2, sample.grid);
  triad_lumped({}, sample.block(), tot);
  const FrequencySpectrum gain = sample.integrated(tot);
  EXPECT_LT(gain(0, 31), 0.0);  // 0.1 Hz
  EXPECT_GT(gain(0, 54), 0.0);  // 0.2 Hz
  double net = 0.0, moved = 0.0;
  for (int jf = 0; jf < sample.grid.nf; ++jf) {
    net += gain(0, jf) * sample.grid.dfreq[jf];
    moved += std::abs(gain(0, jf)) * sample.grid.dfreq[jf];
    EXPECT_EQ(gain(1, jf), 0.0) << "the Ursell number is small in deep water";
  }
  // Gains and losses should nearly cancel once weighted by band width: the net may be at most 2%
  // of the variance moved.
  EXPECT_LT(std::abs(net), 0.02 * moved);
}

// One long wave of variance density E feeds its double. With c² = g d the coupling is 6 g k², the depth factor g d and
// the resonance 1 / (2 k μ), so the harmonic gains 18 g k³ E² Δf Δθ / (μ d 2ω).
TEST(Triads, PairsHaveTheLongWaveLimitInEveryDirection) {
  // So shallow that k d is about 0.009 at 0.02 Hz, which makes the long-wave relation c² = g d
  // accurate enough for the 1e-3 tolerance.
  const double depth = 0.05;
  for (const int plane : {0, 1, 6}) {
    // Two steps of √2 double the frequency, so band 2 is 0.02 Hz and its harmonic falls exactly on
    // band 4.
    SampleSea sample({.grid = {.nplan = 8, .nf = 6, .min_frequency = 0.01, .frequency_ratio = std::numbers::sqrt2}},
                     {depth});
    sample.f(0, plane, 2) = 3.0;
    Spectrum tot(1, sample.grid);
    triad_pairs(0.3, preqt2(sample.settings, sample.grid), sample.block(), tot);
    const double omega = two_pi * 0.02;
    const double k = omega / std::sqrt(gravity * depth);
    const double expected =
        18.0 * gravity * power<3>(k) * 9.0 * sample.grid.dfreq[2] * sample.grid.dtheta / (0.3 * depth * 2.0 * omega);
    EXPECT_NEAR(tot(0, plane, 4) / expected, 1.0, 1e-3);
  }
}

}  // namespace
}  // namespace quirval::test
