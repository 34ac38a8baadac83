// Diffraction as a correction of the rays: the wave number becomes k √(1 + δ), with δ from the mild-slope equation.
#pragma once

#include <optional>

#include "library/matrix/lumping.h"
#include "waves/physics/nodal_gradient.h"
#include "waves/propagation/advection_field.h"
#include "waves/propagation/free_mesh.h"
#include "waves/wave_state.h"

namespace quirval::waves {

class DiffractionCorrection {
 public:
  /// Builds the free mesh if the second derivatives need it. The arguments must outlive this object.
  DiffractionCorrection(const WaveSettings& settings, const FeMesh& mesh, const NodalGradient& gradient);

  /// Corrects the three-dimensional field of one frequency. Refuses infinite depth and spherical coordinates.
  void diffrac(const WaveState& state, int jf, AdvectionField& field);

 private:
  /// A linear field with room for its gradient.
  struct Sloped {
    Vector value, dx, dy;
  };

  void check_setting() const;
  void derive(Sloped& field) const;
  void form_amplitude(const WaveState& state, int plane, int jf);
  void form_laplacian();
  void form_delta(const WaveState& state, int plane, int jf);

  const WaveSettings& settings_;
  const DiffractionSettings& options_;
  const FeMesh& mesh_;
  const NodalGradient& gradient_;
  std::optional<FreeMesh> free_mesh_;
  SmoothingWorkspace smoothing_;
  Sloped coefficient_;  ///< C·Cg for the mild-slope equation, 1/k² for the revised one
  Sloped amplitude_;
  Sloped delta_;  ///< 0 wherever nothing is corrected
  Vector laplacian_, amplitude_dyy_;
  std::vector<char> active_;  ///< the point is corrected
};

}  // namespace quirval::waves
