#include "waves/physics/moments.h"

#include <algorithm>
#include <cmath>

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
    for (double& value : e) value *= grid_.dtheta;
  }
}

/// ∫ fⁿ E df.
template <int n>
double FrequencySpectrum::moment(int node, bool with_tail) const {
  double sum = 0.0;
  for (int jf = 0; jf < grid_.nf; ++jf) sum += power<n>(grid_.freq[jf]) * grid_.dfreq[jf] * e_(node, jf);
  if (with_tail) sum += e_(node, grid_.nf - 1) * power<n + 1>(grid_.freq.back()) / (grid_.tail_exponent - n - 1);
  return sum;
}

double FrequencySpectrum::spectrum_variance(int node) const { return moment<0>(node, grid_.tail_exponent > 1.0); }

double FrequencySpectrum::mean_freq_minus1(int node) const {
  const bool with_tail = grid_.tail_exponent > 1.0;
  const double m0 = moment<0>(node, with_tail);
  return m0 < negligible ? no_frequency : m0 / moment<-1>(node, with_tail);
}

double FrequencySpectrum::mean_freq_m01(int node) const {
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
    weighted += weight * grid_.freq.back() / (exponent * grid_.tail_exponent - 2.0);
    weights += weight / (exponent * grid_.tail_exponent - 1.0);
  }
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

}  // namespace quirval::waves
