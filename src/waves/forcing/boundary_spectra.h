// The waves that come in through the open boundaries.
#pragma once

#include <optional>

#include "library/mesh/boundary_file.h"
#include "waves/forcing/forcing_hooks.h"
#include "waves/wave_settings.h"
#include "waves/wave_state.h"

namespace quirval::waves {

class BoundarySpectra {
 public:
  /// All the arguments must outlive this object. `lihbor` is the type of a boundary point for the spectrum.
  BoundarySpectra(const WaveSettings& settings, WaveFiles& files, const ForcingHooks& hooks, const FeMesh& mesh,
                  std::span<const BoundaryRow> boundary);

  /// Imposes the spectrum at the prescribed points. It is evaluated at the first call, and later only for a wind that
  /// varies or for a study that changes it.
  void limodk(int step, WaveState& state);

 private:
  void evaluate(int step, const WaveState& state);

  const WaveSettings& settings_;
  WaveFiles& files_;
  const ForcingHooks& hooks_;
  const FeMesh& mesh_;
  std::span<const BoundaryRow> boundary_;
  const bool wind_dependent_;
  const bool local_;  ///< each boundary point has a spectrum of its own; otherwise one serves them all
  std::optional<Spectrum> sfbor_;
  std::vector<double> wind_x_, wind_y_, depth_;  ///< at the points of `sfbor_`
};

}  // namespace quirval::waves
