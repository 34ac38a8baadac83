// The viscosity of the four turbulence models. All of them add the molecular one.
#pragma once

#include <array>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

class TurbulentViscosity {
 public:
  TurbulentViscosity(const TurbulenceSettings& settings, const FeMesh& mesh) : settings_(settings), mesh_(mesh) {}

  /// Sets `visc` from the present flow.
  void update(FlowState& state);

 private:
  void elder_dispersion(Vector& visc, const FlowFields& flow, const Vector& cf) const;
  void keps_viscosity(TurbulenceFields& fields) const;
  void smagorinsky_viscosity(Vector& visc, const FlowFields& flow, const Vector* maskel);

  const TurbulenceSettings& settings_;
  const FeMesh& mesh_;
  bool constant_set_ = false;     ///< a constant viscosity is already in place
  std::array<Vector, 3> strain_;  ///< ∂u/∂x, ∂v/∂y and ∂u/∂y + ∂v/∂x, times the area of each point
};

}  // namespace quirval::hydro
