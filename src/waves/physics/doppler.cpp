/*
 * Regroups a spectrum from relative into absolute frequencies, node by node. A bin whose shift is
 * tiny stays whole; any other has its variance moved to the shifted frequency and split between
 * the neighbours, which keeps the total as long as both lie on the grid.
 */
#include "waves/physics/doppler.h"

#include <cmath>

#include "waves/constants.h"

namespace quirval::waves {
namespace {

constexpr double least_relative_shift = 0.001;

}  // namespace

void transf(const Spectrum& relative, const SpectralGrid& grid, const WaveMedium& medium, Spectrum& absolute) {
  // One frequency further at each end, so that a bin shifted slightly off the grid still leaves a
  // share to the end bin.
  const double lowest = grid.frequency_at(-1);
  const double highest = grid.frequency_at(grid.nf);
  const double indices_per_log = 1.0 / std::log(grid.frequency_ratio);

  const auto deposit = [&](int node, int plane, double frequency, double variance) {
    // Also drops a negative frequency, from a strong opposing current, before its logarithm is
    // taken.
    if (!(frequency >= lowest && frequency < highest)) return;
    // The 1 keeps the argument from going negative, so the cast rounds down. With a ratio of 1.1
    // and a frequency of 1.05 freq[0], 1.51 gives 1: between freq[0] and freq[1].
    const int above = std::min(static_cast<int>(1.0 + std::log(frequency / grid.freq[0]) * indices_per_log), grid.nf);
    const double lower = above > 0 ? grid.freq[above - 1] : lowest;
    const double upper = above < grid.nf ? grid.freq[above] : highest;
    // Rounding may put a frequency that lies on the grid just outside its interval.
    const double share = std::clamp((frequency - lower) / (upper - lower), 0.0, 1.0);
    if (above > 0) absolute(node, plane, above - 1) += (1.0 - share) * variance / grid.dfreq[above - 1];
    if (above < grid.nf) absolute(node, plane, above) += share * variance / grid.dfreq[above];
  };

  // Bins are accumulated below, so the target starts empty. It must not be the same object as
  // `relative`, which this would erase.
  absolute.fill(0.0);
  for (int jf = 0; jf < grid.nf; ++jf) {
    for (int plane = 0; plane < grid.nplan; ++plane) {
      const std::span<const double> from = relative.bin(plane, jf);
      const std::span<double> unshifted = absolute.bin(plane, jf);
      for (int node = 0; node < relative.npoin(); ++node) {
        if (from[node] == 0.0) continue;
        const double current = medium.u[node] * grid.sin_theta[plane] + medium.v[node] * grid.cos_theta[plane];
        const double shift = current * medium.k(node, jf) * (1.0 / two_pi);
        if (std::abs(shift) < least_relative_shift * grid.freq[jf])
          unshifted[node] += from[node];
        else
          deposit(node, plane, grid.freq[jf] + shift, from[node] * grid.dfreq[jf]);
      }
    }
  }
}

}  // namespace quirval::waves
