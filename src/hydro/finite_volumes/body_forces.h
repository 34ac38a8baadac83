// The forces that act on the water of a cell through its volume rather than through its faces.
#pragma once

#include <vector>

#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/setup/flow_settings.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// The rotation of the Earth turns the discharge q of a cell by dq/dt = −f k × q. It is taken half at the start of the
/// step and half at its end (Crank and Nicolson), which turns a current without changing its speed and leaves a flow
/// in geostrophic balance as it stands.
struct CoriolisTurn {
  double half_angle = 0.0;  ///< f Δt / 2

  /// The discharge at the end of the step, from `(qu, qv)` at its start and `(ru, rv)`, the start plus all that the
  /// step adds but the rotation.
  std::array<double, 2> operator()(double qu, double qv, double ru, double rv) const {
    const double a = half_angle, su = ru + a * qv, sv = rv - a * qu, scale = 1.0 / (1.0 + a * a);
    return {(su + a * sv) * scale, (sv - a * su) * scale};
  }
};

/// Per unit area of each cell and per second, the momentum that the step adds besides the faces, m²/s²: the depth at
/// the start of the step times the accelerations of the source terms (wind, moon and sun, waves, the momentum of the
/// sources), less h ∇p / ρ for the air pressure p. The pressure enters as the finite elements take it, as the integral
/// of the gradient of its linear interpolation against each point's basis function, which a pressure that is the same
/// everywhere leaves exactly zero.
class BodyForces {
 public:
  /// The interfaces must outlive this object.
  BodyForces(const FlowSettings& settings, const CellInterfaces& interfaces);

  /// Of the accelerations and the pressure that the state holds now, on the depths `h` at the start of the step.
  void gather(const FlowState& state, const std::vector<double>& h);

  /// Nothing but the faces acts on the water.
  bool none() const { return !pushes_ && coriolis_.empty(); }
  bool rotates() const { return !coriolis_.empty(); }
  double x(int i) const { return pushes_ ? x_[i] : 0.0; }
  double y(int i) const { return pushes_ ? y_[i] : 0.0; }
  /// Of cell `i` over the time step `dt`.
  CoriolisTurn coriolis(int i, double dt) const { return {coriolis_.empty() ? 0.0 : 0.5 * coriolis_[i] * dt}; }

 private:
  void add_pressure_gradient(const FlowState& state, const std::vector<double>& h);
  void add_source_momentum(const FlowState& state, const std::vector<double>& h);

  const FlowSettings& settings_;
  const CellInterfaces& interfaces_;
  bool pushes_ = false;           ///< the source terms or the pressure may push
  std::vector<double> x_, y_;     ///< m²/s²
  std::vector<double> gradient_;  ///< [point, component]: ∫ φ ∇p, N
  std::vector<double> coriolis_;  ///< [point]: f, 1/s; empty without the rotation of the Earth
};

}  // namespace quirval::hydro
