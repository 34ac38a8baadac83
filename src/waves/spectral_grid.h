// The directions and frequencies at which the spectrum is known.
#pragma once

#include <vector>

namespace quirval::waves {

struct GridSettings {
  int nplan = 24;               ///< directions, at least 2
  int nf = 30;                  ///< frequencies, at least 2
  double min_frequency = 0.04;  ///< Hz
  double frequency_ratio = 1.1;
  double tail_exponent = 5.0;  ///< above the last frequency the spectrum falls as f⁻ⁿ
};

/// Equally spaced directions, or planes, and frequencies in geometric progression. A direction θ points along
/// (sin θ, cos θ).
struct SpectralGrid : GridSettings {
  explicit SpectralGrid(const GridSettings& settings);

  double dtheta = 0.0;            ///< rad
  std::vector<double> theta;      ///< rad; nplan + 1 values, from 0 to 2π
  std::vector<double> cos_theta;  ///< nplan values
  std::vector<double> sin_theta;
  std::vector<double> freq;   ///< Hz
  std::vector<double> dfreq;  ///< Hz: the weights of an integral over frequency

  /// The plane that lies `turn` planes further round, in either sense.
  int turned(int plane, int turn) const {
    const int rest = (plane + turn) % nplan;
    return rest < 0 ? rest + nplan : rest;
  }

  /// The frequency of any index, on the grid or beyond it.
  double frequency_at(int index) const;

  /// How many frequency indices, in general not a whole number, multiply the frequency by `factor`.
  double index_shift(double factor) const;
};

}  // namespace quirval::waves
