// Bottom friction and the drag of vertical structures, as coefficients of the velocity in the momentum equations.
#pragma once

#include <cmath>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Below this depth, m, the speed of the friction has a floor.
inline constexpr double shallow_friction_depth = 0.03;

/// The square of that floor, m²/s², at a depth in metres; negative in deeper water.
constexpr double friction_speed_floor_squared(double depth) {
  constexpr double standard_gravity = 9.81;
  return standard_gravity * depth * (shallow_friction_depth - depth) / shallow_friction_depth;
}

/// The speed s, m/s, that water reaches in a step against a friction taken at that speed itself: s + stiffness · s² =
/// `unchecked`, where `unchecked` is the speed that the step would give without friction and `stiffness`, s/m, is the
/// friction's coefficient per unit speed times the step.
constexpr double speed_against_friction(double unchecked, double stiffness) {
  const double k = 4.0 * stiffness * unchecked;
  return k > 0.0 ? 2.0 * unchecked / (1.0 + std::sqrt(1.0 + k)) : unchecked;
}

class FrictionTerm {
 public:
  /// The mesh and the state must outlive this object. Of the state it reads the masses and the mask.
  FrictionTerm(FrictionDepth hfrot, const FeMesh& mesh, const FlowState& state);

  /// Sets `coefficient` to −cf |u| / (2h), 1/s, at every point of the velocity. Below 3 cm of water the speed has a
  /// floor, so that a thin film at rest is held too.
  void fricti(const Vector& cf, const Vector& h, const Vector& u, const Vector& v, Vector& coefficient);

 private:
  const Vector& friction_depth(const Vector& h, Discretisation elm);

  FrictionDepth hfrot_;
  const FeMesh& mesh_;
  const FlowState& state_;
  Vector depth_;
};

/// The usual drag hook: one structure, with the drag −1.34 |u| u, spread over the zone |x| < 10 m, |y| < 21 m. Stops if
/// the mesh has no point there.
void dragfo(Vector& drag_u, Vector& drag_v, const FlowState& state, const FeMesh& mesh);

}  // namespace quirval::hydro
