// The partners of a wave in the discrete interaction approximations. They fall between the bins of the grid.
#pragma once

#include <array>

#include "waves/sources/quadruplets/extended_spectrum.h"
#include "waves/sources/sea_block.h"

namespace quirval::waves {

/// The directions, rad, of two deep-water waves at (1 ± λ) f that resonate with two waves at f. They lie on opposite
/// sides of those.
struct PartnerAngles {
  double plus = 0.0;
  double minus = 0.0;
};

/// Stops unless 0 ≤ λ ≤ 0.5.
PartnerAngles angles(double lambda);

/// A partner of the waves of one frequency: linear interpolation between two frequencies and two planes.
struct PartnerStencil {
  std::array<FrequencyPosition, 2> frequency = {};
  std::array<int, 2> turn = {};                      ///< planes from the centre wave
  std::array<std::array<double, 2>, 2> weight = {};  ///< by frequency, then plane
  double jacobian = 0.0;

  /// The spectrum at the partner of the wave of `plane`, times the Jacobian.
  void read(const SeaBlock& sea, int plane, NodeValues& value) const;

  /// Shares out `transfer`, whose derivative with respect to what `read` gives is `slope`.
  void add(const SpectralGrid& grid, int plane, const NodeValues& transfer, const NodeValues& slope,
           SourceTerms& terms) const;
};

/// The wave at `frequency_factor` times the frequency of a centre wave and at `angle`, rad, from it.
class Partner {
 public:
  Partner(const SpectralGrid& grid, double frequency_factor, double angle);

  /// From the index of the centre frequency to the lower of the partner's two.
  int shift() const { return shift_; }

  PartnerStencil stencil(const SpectralGrid& grid, int centre) const;

 private:
  int shift_ = 0;
  PartnerStencil weights_;
};

/// The two waves at (1 ± λ) f, and their mirror image.
struct PartnerPair {
  PartnerPair(const SpectralGrid& grid, double lambda) : PartnerPair(grid, lambda, angles(lambda)) {}

  /// One more than the last centre frequency whose lower partner is on the grid.
  int centre_end(const SpectralGrid& grid) const { return grid.nf - minus[0].shift(); }

  std::array<Partner, 2> plus;  ///< by image
  std::array<Partner, 2> minus;

 private:
  PartnerPair(const SpectralGrid& grid, double lambda, PartnerAngles angle)
      : plus{{{grid, 1.0 + lambda, -angle.plus}, {grid, 1.0 + lambda, angle.plus}}},
        minus{{{grid, 1.0 - lambda, angle.minus}, {grid, 1.0 - lambda, -angle.minus}}} {}
};

}  // namespace quirval::waves
