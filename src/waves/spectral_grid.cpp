/*
 * Builds the tables of directions and frequencies, with integration weights that follow the
 * trapezoidal rule.
 */
#include "waves/spectral_grid.h"

#include <cmath>

#include "waves/constants.h"

namespace quirval::waves {

SpectralGrid::SpectralGrid(const GridSettings& settings) : GridSettings(settings), dtheta(two_pi / settings.nplan) {
  for (int plane = 0; plane <= nplan; ++plane) theta.push_back(two_pi * plane / nplan);
  for (int plane = 0; plane < nplan; ++plane) {
    cos_theta.push_back(std::cos(theta[plane]));
    sin_theta.push_back(std::sin(theta[plane]));
  }
  for (int jf = 0; jf < nf; ++jf) freq.push_back(frequency_at(jf));
  const double half_growth = 0.5 * (frequency_ratio - 1.0);
  for (int jf = 0; jf < nf; ++jf) {
    const double below = jf > 0 ? freq[jf - 1] : 0.0;
    // The interval above a frequency f has the width (ratio − 1) f, so each neighbour adds half
    // its interval. From 0.04 Hz with ratio 1.1, the first weights are 0.002 and 0.0042 Hz.
    const double above = jf + 1 < nf ? freq[jf] : 0.0;
    dfreq.push_back(half_growth * (below + above));
  }
}

double SpectralGrid::frequency_at(int index) const { return min_frequency * std::pow(frequency_ratio, index); }

double SpectralGrid::index_shift(double factor) const { return std::log(factor) / std::log(frequency_ratio); }

}  // namespace quirval::waves
