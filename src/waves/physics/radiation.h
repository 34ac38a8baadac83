// The flux of momentum that the waves carry, and the force with which it drives the water.
#pragma once

#include "waves/physics/nodal_gradient.h"
#include "waves/spectrum.h"
#include "waves/wave_medium.h"

namespace quirval::waves {

class Radiation {
 public:
  /// A `spherical` mesh is in degrees. The grid and the gradient must outlive this object.
  Radiation(int npoin, const SpectralGrid& grid, const NodalGradient& gradient, bool spherical);

  /// S = g ∫∫ (n e⊗e + (n − ½) I) F df dθ of Longuet-Higgins and Stewart (1964), where e is the direction and
  /// n = cg / c, without the tail; then the force −div S / d. The depths must be positive. The spectrum is in relative
  /// frequencies, those of the medium's k and cg.
  void radiation_forces(const Spectrum& spectrum, const WaveMedium& medium);

  Vector sxx, sxy, syy;  ///< over the density of the water, m³/s²
  Vector fx, fy;         ///< m/s²

 private:
  void sum_stresses(const Spectrum& spectrum, const WaveMedium& medium);
  void diverge(const Vector& along_x, const Vector& along_y, const WaveMedium& medium, Vector& force);

  const SpectralGrid& grid_;
  const NodalGradient& gradient_;
  double units_per_metre_;  ///< of the coordinates, along a meridian
  Vector speed_ratio_, x_derivative_, y_derivative_;
};

}  // namespace quirval::waves
