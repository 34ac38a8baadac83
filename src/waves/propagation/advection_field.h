// The velocities with which wave action moves through space, direction and frequency.
#pragma once

#include <vector>

#include "waves/spectrum.h"
#include "waves/wave_medium.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// The rates along the rays, laid out as the spectrum is. With a fourth axis they are kept for all the frequencies,
/// without it for one at a time.
class AdvectionField {
 public:
  /// The settings and the grid must outlive this object.
  AdvectionField(const WaveSettings& settings, const SpectralGrid& grid, int npoin, bool four_d);

  /// Group velocity, refraction by the depth and turning along great circles. Nothing moves at a dry point.
  void advection_field_3d(const WaveMedium& medium, int jf);

  /// The same at all points, with transport, refraction and frequency shift by the current.
  void advection_field_4d(const WaveMedium& medium, int jf);

  std::vector<double> cx, cy;  ///< m/s, or degrees per second in spherical coordinates
  std::vector<double> ct;      ///< rad/s
  std::vector<double> cf;      ///< Hz/s; empty without a fourth axis

 private:
  /// What the directions of one point and frequency share. Derivatives are per metre.
  struct RayTerms {
    double per_metre_x = 1.0, per_metre_y = 1.0;  ///< units of the mesh's coordinates in a metre
    double cg = 0.0;
    double turn_x = 0.0, turn_y = 0.0;  ///< the turning rate of waves that run along x, and along y, rad/s
    double depth_shift = 0.0;           ///< the change of frequency with the depth that the water meets, Hz/s
    double shear_shift = 0.0;           ///< Cg k / 2π, Hz
  };

  void prepare_terms(const WaveMedium& medium, int jf);
  void follow_group(std::size_t first);

  const WaveSettings& settings_;
  const SpectralGrid& grid_;
  std::vector<RayTerms> terms_;
};

}  // namespace quirval::waves
