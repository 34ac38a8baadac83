// The integration of the source terms over one wave step.
#pragma once

#include <functional>
#include <vector>

#include "waves/sources/quadruplets/quadruplets.h"
#include "waves/sources/sea_block.h"
#include "waves/sources/triads.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

/// Brings `wind.u` and `wind.v` to a time in seconds.
using WindUpdate = std::function<void(double time, WindState& wind)>;

/// Wind, quadruplets, whitecaps and bottom friction advance together, with their damping taken implicitly. Breaking
/// and triads, which are much faster, follow in explicit sub-steps of growing length.
class SourceIntegrator {
 public:
  /// Prepares the quadruplets and the triads, and stops on an option that the integration cannot use. The settings and
  /// the grid must outlive this object.
  SourceIntegrator(const WaveSettings& settings, const SpectralGrid& grid, int npoin);

  /// Advances `spectrum` and `wind` over the wave step that ends at `wave_time`. The depths must be positive, and
  /// `wind` must have been through `initialise_wind_state`. Only a wind that varies needs `wind_at`.
  void semimp(double wave_time, const WaveMedium& medium, const WindUpdate& wind_at, WindState& wind,
              Spectrum& spectrum);

  Vector sbeta;  ///< the last rate of breaking, 1/s

 private:
  void limit_height(const Vector& depth, Spectrum& spectrum);
  void advance_wind(int first, WindState& wind);
  void sum_slow_terms(std::span<double> tau_wave);
  void apply_slow_terms();
  void impose_tail();
  void break_alone(std::span<double> rate);
  void break_with_triads(std::span<double> rate);

  const WaveSettings& settings_;
  const SourceSettings& sources_;
  double dt_ = 0.0;                     ///< s, of a sub-iteration
  std::vector<double> breaking_steps_;  ///< s; none without breaking and triads
  Quadruplets quadruplets_;
  DirectionSector triad_sector_;
  FrequencySpectrum whole_mesh_;
  std::vector<double> height_factor_;
  SeaBlock sea_;
  SourceTerms terms_;
};

}  // namespace quirval::waves
