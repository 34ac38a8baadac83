// The quadruplets at which the Gaussian quadrature of Lavrenov (2001) samples the deep-water transfer integral.
#pragma once

#include <array>
#include <vector>

#include "waves/sources/source_settings.h"
#include "waves/spectral_grid.h"

namespace quirval::waves {

struct QuadraturePoint {
  double node = 0.0;
  double weight = 0.0;
};

/// The Gauss-Legendre rule of `count` points on [−1, 1], in increasing order.
std::vector<QuadraturePoint> gauss_legendre(int count);

/// The frequency of a wave relative to that of the centre wave.
struct RelativeFrequency {
  int shift = 0;              ///< to the nearest frequency of the grid
  double fourth_power = 0.0;  ///< of the exact ratio
};

/// The centre wave and wave 1 resonate with waves 2 and 3, which can lie on either side of their sum. Each
/// configuration also stands for its reflection, in which every turn changes sign.
struct GqmConfiguration {
  struct Geometry {
    int turn2 = 0;  ///< planes from the centre wave
    int turn3 = 0;
    double strength = 0.0;  ///< the coupling coefficient times the weight of the quadrature
  };

  RelativeFrequency wave1 = {}, wave2 = {}, wave3 = {};
  int turn1 = 0;
  std::array<Geometry, 2> geometries = {};
};

/// The configurations that are strong enough to keep. Prints the share of the others.
std::vector<GqmConfiguration> prenl3(const QuadratureSettings& settings, const SpectralGrid& grid);

}  // namespace quirval::waves
