#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

#include <limits>

#include "frame/parallel.h"
#include "hydro/finite_volumes/kinetic/boundary_fluxes.h"
#include "hydro/finite_volumes/time_step.h"

namespace quirval::hydro {
namespace {

/// Dry faces are visited too, since the tracers read their discharge.
constexpr double never_dry = std::numeric_limits<double>::lowest();
constexpr double longest_step = 1e10;  // s

double constant_viscosity(const TurbulenceSettings& turbulence) {
  const bool acts = turbulence.velocity_diffusion && turbulence.iturb == TurbulenceModel::constant_viscosity;
  return acts ? turbulence.velocity_diffusivity : 0.0;
}

}  // namespace

KineticFluxes::KineticFluxes(const FlowSettings& settings, const CellInterfaces& interfaces, const Vector& zf)
    : interfaces_(interfaces),
      box_(settings.forcing.gravity),
      second_order_(settings.finite_volumes.scheme == FiniteVolumeScheme::kinetic_second_order),
      courant_(settings.time.desired_courant),
      viscosity_(constant_viscosity(settings.turbulence)),
      cells_(interfaces.mesh.npoin),
      fluxte_(interfaces.faces.size()),
      field_(interfaces.mesh.npoin),
      surface_(interfaces),
      u_(interfaces),
      v_(interfaces),
      balancer_(interfaces) {
  if (!second_order_) return;
  dsz_ = gradz(zf, interfaces);
  surface_increments_.resize(dsz_.size());
  hc_.resize(dsz_.size());
  emptying_rate_.resize(cells_.size());
}

double KineticFluxes::flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state,
                                   double dt) {
  fill_cell_states(cells_, water, state.flow.zf, dry_depth);
  balance.clear();
  if (second_order_ || viscosity_ != 0.0) fv_gradients(balance, water);
  flucin(balance, water, state.flow.zf);
  balance.complete(interfaces_.mesh);
  if (second_order_) dt = std::min(dt, second_order_time_step());
  return global_min(kinetic_boundary_fluxes(balance, state, dt));
}

void KineticFluxes::fv_gradients(FluxBalance& balance, const ConservedState& water) {
  const auto differentiate = [&](FieldGradients& gradients, auto value) {
    std::ranges::transform(cells_, field_.begin(), value);
    if (second_order_)
      gradients.compute(field_);
    else
      gradients.compute_in_triangles(field_);
  };
  if (second_order_) differentiate(surface_, [](const CellState& cell) { return cell.h + cell.z; });
  differentiate(u_, &CellState::u);
  differentiate(v_, &CellState::v);
  if (viscosity_ == 0.0) return;
  u_.add_diffusion(balance.x_momentum, water.h, viscosity_);
  v_.add_diffusion(balance.y_momentum, water.h, viscosity_);
}

void KineticFluxes::limit_surface(const ConservedState& water, const Vector& zf) {
  for (int s = 0; s < std::ssize(dsz_); ++s)
    surface_increments_[s] = deep_enough(interfaces_.faces[s], water.h, zf, dsz_[s])
                                 ? EndValues{limit_level(surface_.slope(s, 0)), limit_level(surface_.slope(s, 1))}
                                 : EndValues{};
  balancer_.balance_increments(surface_increments_);
}

/// The state of one end at the middle of the face.
SideState KineticFluxes::reconstruct(int segment, int end, const SideState& cell) {
  const Interface& face = interfaces_.faces[segment];
  const double rise = dsz_[segment][end];
  SideState side{.h = std::max(0.0, cell.h + surface_increments_[segment][end] - rise), .z = cell.z + rise};
  if (side.h > 0.0) {
    const Slope u = u_.slope(segment, end), v = v_.slope(segment, end);
    const auto along = [&](const PlaneVector& axis) {
      return limit_carried({axis.dot({u.nodal, v.nodal}), axis.dot({u.element, v.element})});
    };
    side.un = cell.un + along(face.normal);
    side.ut = cell.ut + along({-face.normal.y, face.normal.x});
  }
  const double speed = std::max(least_wave_speed, box_.half_width(side.root_h) + std::abs(side.un));
  double& rate = emptying_rate_[face.node[end]];
  rate = std::max(rate, speed * face.length / interfaces_.end_areas[segment][end]);
  return side;
}

InterfaceFlux KineticFluxes::face_flux(int segment, const SideState& left, const SideState& right) {
  const InterfaceFlux flux = hydrostatic_flux(left, right, box_.gravity(),
                                              [&](const SideState& a, const SideState& b) { return box_.flux(a, b); });
  fluxte_[segment] = interfaces_.faces[segment].length * flux.leaving.mass;
  return flux;
}

void KineticFluxes::flucin(FluxBalance& balance, const ConservedState& water, const Vector& zf) {
  const auto first_order = [&](int s, const SideState& left, const SideState& right) {
    return face_flux(s, left, right);
  };
  if (!second_order_) return add_interface_fluxes(balance, interfaces_, cells_, never_dry, first_order);

  limit_surface(water, zf);
  std::ranges::fill(emptying_rate_, courant_ / longest_step);
  add_interface_fluxes(balance, interfaces_, cells_, never_dry, [&](int s, const SideState& a, const SideState& b) {
    hc_[s] = {a.h, b.h};
    if (!deep_enough(interfaces_.faces[s], water.h, zf, dsz_[s])) return face_flux(s, a, b);
    const SideState left = reconstruct(s, 0, a), right = reconstruct(s, 1, b);
    hc_[s] = {left.h, right.h};
    // The bottom also pushes between each node and the face.
    InterfaceFlux flux = face_flux(s, left, right);
    flux.leaving.normal += 0.5 * box_.gravity() * dsz_[s][0] * (left.h + a.h);
    flux.entering.normal += 0.5 * box_.gravity() * dsz_[s][1] * (right.h + b.h);
    return flux;
  });
}

/// No part of a cell may run empty. On the boundary the whole cell is drained besides.
double KineticFluxes::second_order_time_step() const {
  double fastest = std::ranges::max(emptying_rate_);
  for (const BoundaryFace& face : interfaces_.boundary) {
    const CellState& cell = cells_[face.node];
    const double speed = std::max(least_wave_speed, box_.half_width(cell.root_h) + std::hypot(cell.u, cell.v));
    fastest = std::max(fastest, emptying_rate_[face.node] + speed * face.length / interfaces_.area[face.node]);
  }
  return courant_ / fastest;
}

double KineticFluxes::kinetic_boundary_fluxes(FluxBalance& balance, const FlowState& state, double dt) const {
  for (int k = 0; k < std::ssize(interfaces_.boundary); ++k) {
    const BoundaryFace& face = interfaces_.boundary[k];
    const auto [flux, wave_speed] =
        kinetic_boundary_flux(face_condition(state, k), cells_[face.node].facing(face.normal), face.normal, box_);
    balance.add_outflow(k, face, flux);
    if (wave_speed) dt = std::min(dt, interfaces_.dthaut[face.node] * courant_ / *wave_speed);
  }
  return dt;
}

}  // namespace quirval::hydro
