// The water through which the waves travel, and the wind above it.
#pragma once

#include "library/objects/vector.h"
#include "waves/spectral_grid.h"

namespace quirval::waves {

/// Linear fields on the 2D mesh. All start at zero, except the cosine of the latitude, which starts at 1.
struct WaveMedium {
  WaveMedium(int npoin, const SpectralGrid& grid);

  Vector depth;       ///< m
  Vector depth_rate;  ///< ∂d/∂t, m/s
  Vector depth_dx, depth_dy;
  Vector u, v;  ///< the current, m/s
  Vector u_dx, u_dy, v_dx, v_dy;
  Vector cos_latitude, tan_latitude;

  // One column for each frequency.
  Vector k;        ///< wave number, rad/m
  Vector cg;       ///< group velocity, m/s
  Vector propfac;  ///< the variance density times this factor is constant along a ray
};

/// The wind, and what the source terms derive from it, at the end of the last step. All start at zero.
struct WindState {
  explicit WindState(int npoin);

  Vector u, v;       ///< m/s
  Vector direction;  ///< rad, towards which it blows
  Vector ustar;      ///< friction velocity, m/s
  Vector z0;         ///< roughness length, m
  Vector tau_wave;   ///< stress carried by the waves over the density of air, m²/s²
};

/// A linear field of zeros.
Vector nodal_field(std::string name, int npoin, int columns = 1);

}  // namespace quirval::waves
