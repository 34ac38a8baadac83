/*
 * Reduces a directional spectrum to a density by node and frequency and to two directional
 * moments, from which the sea-state parameters are computed on demand. Results describe the last
 * spectrum integrated, so integration must come first. Beyond the last frequency, a power-law tail
 * that continues the last bin is integrated analytically where the exponent lets it converge.
 * Nearly empty nodes get fixed substitute values instead of a division by zero.
 */
#include "waves/physics/moments.h"

#include <algorithm>
#include <cmath>

#include "frame/numerics/constants.h"
#include "waves/constants.h"

namespace quirval::waves {
namespace {

constexpr double negligible = 1e-20;

}  // namespace

void FrequencySpectrum::direction_integral(const Spectrum& spectrum) {
  const int npoin = spectrum.npoin();
  e_.reshape(npoin, grid_.nf);
  for (int jf = 0; jf < grid_.nf; ++jf) {
    const std::span<double> e = e_.column(jf);
    std::ranges::fill(e, 0.0);
    for (int plane = 0; plane < grid_.nplan; ++plane) {
      const std::span<const double> f = spectrum.bin(plane, jf);
      for (int node = 0; node < npoin; ++node) e[node] += f[node];
    }
    // The directions are evenly spaced, so their common step is applied once, after the sum.
    for (double& value : e) value *= grid_.dtheta;
  }
}

/// ∫ fⁿ E df.
template <int n>
double FrequencySpectrum::moment(int node, bool with_tail) const {
  double sum = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) sum += power<n>(grid_.freq[jf]) * grid_.dfreq[jf] * e_(node, jf);
  // The tail E = E_last (f_last/f)^t integrates to this for t > n + 1, which the caller must
  // ensure. With n = 0, t = 5 and f_last = 1 Hz, it adds E_last / 4.
  if (with_tail) sum += e_(node, grid_.nf - 1) * power<n + 1>(grid_.freq.back()) / (grid_.tail_exponent - n - 1);
  return sum;
}

double FrequencySpectrum::spectrum_variance(int node) const { return moment<0>(node, grid_.tail_exponent > 1.0); }

double FrequencySpectrum::mean_freq_minus1(int node) const {
  // The moment of order -1 converges for t > 0, so the stricter condition of m0 serves both.
  const bool with_tail = grid_.tail_exponent > 1.0;
  const double m0 = moment<0>(node, with_tail);
  return m0 < negligible ? no_frequency : m0 / moment<-1>(node, with_tail);
}

double FrequencySpectrum::mean_freq_m01(int node) const {
  // m1 needs t > 2, and m0 takes the same flag so that the ratio covers one range of frequencies.
  // With t = 1.5, m0 here lacks the tail that `spectrum_variance` includes.
  const bool with_tail = grid_.tail_exponent > 2.0;
  const double m0 = moment<0>(node, with_tail);
  return m0 < negligible ? no_frequency : moment<1>(node, with_tail) / m0;
}

double FrequencySpectrum::mean_freq_m02(int node) const {
  const bool with_tail = grid_.tail_exponent > 3.0;
  const double m0 = moment<0>(node, with_tail);
  return m0 < negligible ? no_frequency : std::sqrt(moment<2>(node, with_tail) / m0);
}

double FrequencySpectrum::peak_freq_discrete(int node) const {
  double peak = no_frequency;
  double largest = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) {
    if (e_(node, jf) > largest) {
      largest = e_(node, jf);
      peak = grid_.freq[jf];
    }
  }
  return peak;
}

double FrequencySpectrum::peak_freq_weighted(int node, double exponent) const {
  double weighted = 0.0;
  double weights = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) {
    if (e_(node, jf) <= negligible) continue;
    const double weight = std::pow(e_(node, jf), exponent) * grid_.dfreq[jf];
    weighted += grid_.freq[jf] * weight;
    weights += weight;
  }
  if (grid_.tail_exponent > 1.0) {
    const double weight = std::pow(e_(node, grid_.nf - 1), exponent) * grid_.freq.back();
    // E to the power `exponent` decays as f^(-exponent·t), whose integrals bring these
    // denominators: 23 and, below, 24 for an exponent of 5 and t = 5. The product must exceed 2.
    weighted += weight * grid_.freq.back() / (exponent * grid_.tail_exponent - 2.0);
    weights += weight / (exponent * grid_.tail_exponent - 1.0);
  }
  // The limit is far below `negligible` because the energies are raised to a power: 1e-10 to the
  // 8th is already 1e-80.
  return weights < 1e-90 ? no_frequency : weighted / weights;
}

double FrequencySpectrum::mean_wavenumber(int node, const Vector& k) const {
  double weighted = 0.0;
  double sum_of_k = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) {
    weighted += grid_.dfreq[jf] * e_(node, jf) / std::sqrt(k(node, jf));
    sum_of_k += k(node, jf);
  }
  // The tail is in deep water, where 1/√k = √g / (2π f).
  if (grid_.tail_exponent > 1.0)
    weighted += std::sqrt(gravity) / (two_pi * grid_.tail_exponent) * e_(node, grid_.nf - 1);
  return weighted < negligible * grid_.dtheta ? sum_of_k / grid_.nf : power<2>(spectrum_variance(node) / weighted);
}

double FrequencySpectrum::bottom_orbital_velocity(int node, const Vector& k, double depth) const {
  double variance = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) {
    // Capped against overflow of sinh; such a bin adds practically nothing. The factor 2gk / sinh
    // 2kd equals ω² / sinh² kd by the dispersion relation.
    const double twice_kd = std::min(2.0 * k(node, jf) * depth, largest_exponent);
    variance += 2.0 * gravity * k(node, jf) / std::sinh(twice_kd) * e_(node, jf) * grid_.dfreq[jf];
  }
  return std::sqrt(variance);
}

double FrequencySpectrum::wave_power(int node, const Vector& cg, double water_density) const {
  double flux = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) flux += cg(node, jf) * e_(node, jf) * grid_.dfreq[jf];
  // The tail is in deep water, where cg = g / (4π f).
  if (grid_.tail_exponent > 1.0) flux += gravity / (2.0 * two_pi * grid_.tail_exponent) * e_(node, grid_.nf - 1);
  // Density times gravity turns the flux of variance into watts per metre, and 1000 into
  // kilowatts.
  return flux * water_density * gravity / 1000.0;
}

void DirectionalMoments::integrate(const Spectrum& spectrum, const SpectralGrid& grid) {
  const int npoin = spectrum.npoin();
  sine_.assign(npoin, 0.0);
  cosine_.assign(npoin, 0.0);
  for (int jf = 0; jf < grid.nf; ++jf) {
    double band = grid.dfreq[jf];
    // The tail is folded into the width of the last band, with the same weight as in m0, so that
    // the resultant compares with m0. For t = 5 and f = 1 Hz it adds 0.25 Hz.
    if (jf == grid.nf - 1 && grid.tail_exponent > 1.0) band += grid.freq[jf] / (grid.tail_exponent - 1.0);
    for (int plane = 0; plane < grid.nplan; ++plane) {
      const double sine = grid.sin_theta[plane] * band * grid.dtheta;
      const double cosine = grid.cos_theta[plane] * band * grid.dtheta;
      const std::span<const double> f = spectrum.bin(plane, jf);
      for (int node = 0; node < npoin; ++node) {
        sine_[node] += sine * f[node];
        cosine_[node] += cosine * f[node];
      }
    }
  }
}

double DirectionalMoments::mean_direction(int node) const {
  // Where opposite directions cancel or the sea is empty, the angle would be mere rounding noise.
  if (std::max(std::abs(sine_[node]), std::abs(cosine_[node])) < 1e-10) return 0.0;
  const double angle = std::atan2(sine_[node], cosine_[node]);
  return angle < 0.0 ? angle + two_pi : angle;
}

double DirectionalMoments::directional_spread(int node, double m0) const {
  if (m0 <= negligible) return negligible;
  // Rounding may lift the ratio above 1, which would put a negative number under the root. All
  // energy in one direction gives 0 degrees, an even spread √2 rad, about 81 degrees.
  const double resultant = std::min(std::hypot(sine_[node], cosine_[node]) / m0, 1.0);
  return std::sqrt(2.0 * (1.0 - resultant)) / radians_per_degree;
}

}  // namespace quirval::waves
