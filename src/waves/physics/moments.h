// The spectrum integrated over directions, and the parameters of the sea state that follow from it.
#pragma once

#include <span>
#include <vector>

#include "library/objects/vector.h"
#include "waves/spectrum.h"

namespace quirval::waves {

/// The frequency of an empty spectrum, Hz.
inline constexpr double no_frequency = 1e-20;

/// E(f) = ∫ F dθ at each node, m²/Hz. Its integrals over frequency include the tail where they converge.
class FrequencySpectrum {
 public:
  /// The grid must outlive this object.
  explicit FrequencySpectrum(const SpectralGrid& grid) : grid_(grid) {}

  /// Takes the values of `spectrum`. Allocates only for more nodes than ever before.
  void direction_integral(const Spectrum& spectrum);

  double operator()(int node, int jf) const { return e_(node, jf); }

  double spectrum_variance(int node) const;   ///< m0, m²
  double mean_freq_minus1(int node) const;    ///< FMOY = m0 / m₋₁, Hz
  double mean_freq_m01(int node) const;       ///< FM01 = m1 / m0, Hz
  double mean_freq_m02(int node) const;       ///< FM02 = √(m2 / m0), Hz
  double peak_freq_discrete(int node) const;  ///< FPD, Hz: the lowest frequency at which E is largest

  /// The mean frequency weighted by E to the power `exponent`, Hz: FPR5 and FPR8.
  double peak_freq_weighted(int node, double exponent) const;

  /// (∫ E df / ∫ E / √k df)², rad/m, with a column of `k` for each frequency. The plain mean for an empty spectrum.
  double mean_wavenumber(int node, const Vector& k) const;

  /// The standard deviation of the orbital velocity at the bottom, m/s, for a positive depth in m. It has no tail.
  double bottom_orbital_velocity(int node, const Vector& k, double depth) const;

  /// The flux of energy, kW per metre of crest, with a column of `cg` for each frequency and a density in kg/m³.
  double wave_power(int node, const Vector& cg, double water_density) const;

 private:
  template <int n>
  double moment(int node, bool with_tail) const;

  const SpectralGrid& grid_;
  Vector e_;
};

/// ∫∫ (sin θ, cos θ) F df dθ at each node, m², with the tail where it converges.
class DirectionalMoments {
 public:
  /// Takes the values of `spectrum`. Allocates only for more nodes than ever before.
  void integrate(const Spectrum& spectrum, const SpectralGrid& grid);

  /// In [0, 2π); 0 where the moments vanish.
  double mean_direction(int node) const;

  /// The circular standard deviation, degrees, for the node's variance `m0`.
  double directional_spread(int node, double m0) const;

 private:
  std::vector<double> sine_, cosine_;
};

}  // namespace quirval::waves
