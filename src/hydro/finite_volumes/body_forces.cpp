#include "hydro/finite_volumes/body_forces.h"

#include <algorithm>

#include "hydro/forcing/source_terms.h"
#include "hydro/forcing/water_sources.h"

namespace quirval::hydro {

BodyForces::BodyForces(const FlowSettings& settings, const CellInterfaces& interfaces)
    : settings_(settings), interfaces_(interfaces) {
  const FeMesh& mesh = interfaces.mesh;
  const ForcingSettings& forcing = settings.forcing;
  if (forcing.coriolis) {
    coriolis_.resize(mesh.npoin);
    for (int i = 0; i < mesh.npoin; ++i) coriolis_[i] = coriolis_parameter(mesh, forcing, i);
  }
  if (forcing.air_pressure) gradient_.resize(2 * static_cast<std::size_t>(mesh.npoin));
}

void BodyForces::gather(const FlowState& state, const std::vector<double>& h) {
  const ForcingSettings& forcing = settings_.forcing;
  const auto moves = [](const NodeSource& source) { return source.has_velocity || source.discharge < 0.0; };
  pushes_ = forcing.wind || forcing.tide_generating_force || forcing.wave_driven_currents || forcing.air_pressure ||
            std::ranges::any_of(state.forcing.point_sources, moves) ||
            std::ranges::any_of(state.forcing.structure_sources, moves);
  if (!pushes_) return;
  const int npoin = interfaces_.mesh.npoin;
  x_.resize(npoin);
  y_.resize(npoin);
  const Vector &fu = state.forcing.fu, &fv = state.forcing.fv;
  for (int i = 0; i < npoin; ++i) {
    x_[i] = h[i] * fu[i];
    y_[i] = h[i] * fv[i];
  }
  if (forcing.air_pressure) add_pressure_gradient(state, h);
  add_source_momentum(state, h);
}

/// `x_` holds h times the accelerations of the source terms, among them (u_s − u) r for an inflow that brings its own
/// velocity, r the rate at which it renews the water of its node: they move the velocity of that water. The discharge
/// of the cell takes instead what the inflow brings, u_s Q / A, less in water shallower than `least_mixing_depth`.
/// The water of an inflow without a velocity enters at rest, and what a withdrawal takes leaves with the velocity of
/// the cell, which it leaves as it was, whatever velocity the source is given.
void BodyForces::add_source_momentum(const FlowState& state, const std::vector<double>& h) {
  const Vector &un = state.flow.un, &vn = state.flow.vn, &hn = state.flow.hn;
  for (const auto* list : {&state.forcing.point_sources, &state.forcing.structure_sources})
    for (const NodeSource& source : *list) {
      const int i = source.node;
      if (i < 0 || i >= interfaces_.mesh.npoin || interfaces_.area[i] <= 0.0) continue;
      const double brought = source.discharge / interfaces_.area[i];
      if (source.has_velocity && brought > 0.0) {
        const double mixed = h[i] / std::max(hn[i], least_mixing_depth) * brought;
        x_[i] += h[i] * (un[i] - source.u) * source.renewal + mixed * source.u;
        y_[i] += h[i] * (vn[i] - source.v) * source.renewal + mixed * source.v;
      } else if (brought < 0.0) {
        x_[i] += brought * un[i];
        y_[i] += brought * vn[i];
      }
    }
}

/// On a triangle, ∫ φ ∇p is the same for its three vertices: the area A times ∇p over 3, where ∇p is the cross product
/// of the differences of p and of the coordinates over 2A. The area cancels.
void BodyForces::add_pressure_gradient(const FlowState& state, const std::vector<double>& h) {
  const FeMesh& mesh = interfaces_.mesh;
  const Vector& p = state.forcing.patmos;
  std::ranges::fill(gradient_, 0.0);
  for (int e = 0; e < mesh.nelem; ++e) {
    const int a = mesh.ikle(e, 0), b = mesh.ikle(e, 1), c = mesh.ikle(e, 2);
    const double dp1 = p[b] - p[a], dp2 = p[c] - p[a];
    const double x1 = mesh.x[b] - mesh.x[a], y1 = mesh.y[b] - mesh.y[a];
    const double x2 = mesh.x[c] - mesh.x[a], y2 = mesh.y[c] - mesh.y[a];
    const double gx = (dp1 * y2 - dp2 * y1) / 6.0, gy = (dp2 * x1 - dp1 * x2) / 6.0;
    for (const int k : {a, b, c}) {
      gradient_[2 * k] += gx;
      gradient_[2 * k + 1] += gy;
    }
  }
  const double per_density = 1.0 / settings_.forcing.water_density;
  for (int i = 0; i < mesh.npoin; ++i) {
    const double weight = h[i] * per_density / interfaces_.area[i];
    x_[i] -= weight * gradient_[2 * i];
    y_[i] -= weight * gradient_[2 * i + 1];
  }
}

}  // namespace quirval::hydro
