/*
 * Adds the energy losses by whitecapping and bottom friction to the source terms, one frequency at
 * a time for a block of nodes. Each function fills a rate per node and hands it to add_rate with a
 * second array: the same one where the wind plays no part, the rate under the new wind in the
 * saturation formula.
 */
#include "waves/sources/dissipation.h"

#include <algorithm>
#include <cmath>

#include "waves/constants.h"
#include "waves/physics/dispersion.h"

namespace quirval::waves {
namespace {

/// β = −C ω̄ (m0 k̄²)² ρ (δ ρ + 1 − δ), 1/s, with ρ = k / k̄. In infinite depth k̄ follows from the mean frequency.
double mean_steepness_rate(double coefficient, double delta, const SeaBlock& sea, int i, int jf) {
  const double kmean = sea.infinite_depth ? deep_wavenumber(sea.fmoy[i]) : sea.kmean[i];
  const double ratio = sea.k(i, jf) / kmean;
  // The last factor is 1 at the mean wavenumber whatever delta is; with delta 0.5 and ratio 2 it
  // is 1.5, which makes the loss 3 times that at the mean.
  return -coefficient * two_pi * sea.fmoy[i] * power<2>(sea.variance[i] * kmean * kmean) * ratio *
         (delta * ratio + 1.0 - delta);
}

}  // namespace

void whitecap_mean_steepness(const WhitecappingSettings& settings, const SeaBlock& sea, SourceTerms& terms) {
  NodeValues rate{};
  for (int jf = 0; jf < sea.grid.nf; ++jf) {
    for (int i = 0; i < sea.size(); ++i)
      rate[i] = mean_steepness_rate(settings.whitecap_coef, settings.whitecap_delta, sea, i, jf);
    terms.add_rate(sea.f, jf, rate, rate);
  }
}

void whitecap_saturation(const WhitecappingSettings& settings, double cimpli, const SeaBlock& sea, SourceTerms& terms) {
  NodeValues rate{}, slope{};
  for (int jf = 0; jf < sea.grid.nf; ++jf) {
    const double omega = two_pi * sea.grid.freq[jf];
    for (int i = 0; i < sea.size(); ++i) {
      const double k = sea.k(i, jf);
      const double kd = k * sea.depth[i];
      const double cg = (sea.infinite_depth ? 0.5 : group_velocity_ratio(kd)) * omega / k;
      const double shoaling = sea.infinite_depth ? 1.0 : std::tanh(kd);
      const double excess = std::sqrt(power<3>(k) * cg * sea.e(i, jf) / (two_pi * settings.saturation_threshold));
      // A smooth switch between the two losses: 0.5 at the threshold, about 0.02 at excess 0.8 and
      // 0.98 at 1.2.
      const double breaking = 0.5 * (1.0 + std::tanh(10.0 * (excess - 1.0)));
      const double background = mean_steepness_rate(settings.background_coef, settings.background_delta, sea, i, jf);
      const auto rate_under = [&](const BlockWind& wind) {
        // k / omega is the inverse of the phase speed, so p rises from about 2 to 4 as the
        // friction velocity passes a tenth of that speed.
        const double p = 3.0 + std::tanh(25.0 * (wind.ustar[i] * k / omega - 0.1));
        const double saturated = -settings.saturation_coef * std::sqrt(gravity * k) * std::pow(excess, p) *
                                 std::pow(shoaling, 0.25 * (2.0 - p));
        return breaking * saturated + (1.0 - breaking) * background;
      };
      slope[i] = rate_under(sea.new_wind);
      // Under equal winds the second evaluation would give the same rate, so it is skipped.
      const bool steady = sea.old_wind.ustar[i] == sea.new_wind.ustar[i];
      rate[i] = steady ? slope[i] : blend(rate_under(sea.old_wind), slope[i], cimpli);
    }
    terms.add_rate(sea.f, jf, rate, slope);
  }
}

void bottom_friction(double coefficient, const SeaBlock& sea, SourceTerms& terms) {
  NodeValues rate{};
  for (int jf = 0; jf < sea.grid.nf; ++jf) {
    for (int i = 0; i < sea.size(); ++i) {
      const double k = sea.k(i, jf);
      // The cap keeps sinh from overflowing in deep water, where the rate fades to almost nothing.
      // With k = 0.1 and depth 5, 2kd is 1 and the rate -0.17 times coefficient / gravity.
      rate[i] = -2.0 * coefficient / gravity * k / std::sinh(std::min(2.0 * k * sea.depth[i], largest_exponent));
    }
    terms.add_rate(sea.f, jf, rate, rate);
  }
}

}  // namespace quirval::waves
