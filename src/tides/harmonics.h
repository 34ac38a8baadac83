// Tides as sums of waves. A wave of amplitude A and lag G is the complex amplitude A·e^(−iG); the instant gives it the
// factor f·e^(i(V + u)); its height is the real part of their product.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "frame/numerics/constants.h"

namespace quirval::tides {

using Complex = std::complex<double>;

/// e^(iθ), for θ in degrees.
inline Complex phasor(double degrees) { return std::polar(1.0, degrees * radians_per_degree); }

/// Re Σ amplitude · factor.
inline double harmonic_sum(std::span<const Complex> amplitudes, std::span<const Complex> factors) {
  double sum = 0.0;
  for (std::size_t k = 0; k < amplitudes.size(); ++k)
    sum += amplitudes[k].real() * factors[k].real() - amplitudes[k].imag() * factors[k].imag();
  return sum;
}

/// For each of some points, one complex amplitude for each wave. All start as 0.
class AmplitudeTable {
 public:
  AmplitudeTable(int points, int waves) : points_(points), waves_(waves), values_(points * waves_) {}

  int points() const { return points_; }
  std::span<Complex> operator[](int point) { return std::span(values_).subspan(point * waves_, waves_); }
  std::span<const Complex> operator[](int point) const { return std::span(values_).subspan(point * waves_, waves_); }

 private:
  int points_;
  std::size_t waves_;
  std::vector<Complex> values_;
};

/// The level and the two components of the current.
struct TidalConstants {
  explicit TidalConstants(int points = 0, int waves = 0) : level(points, waves), u(points, waves), v(points, waves) {}

  AmplitudeTable level, u, v;
};

}  // namespace quirval::tides
