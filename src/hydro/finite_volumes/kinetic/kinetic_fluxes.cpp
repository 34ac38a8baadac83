#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

#include <limits>

#include "frame/parallel.h"
#include "hydro/finite_volumes/kinetic/boundary_fluxes.h"
#include "hydro/finite_volumes/time_step.h"
#include "library/mesh/interfaces.h"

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

KineticFluxes::KineticFluxes(const FlowSettings& settings, const CellInterfaces& interfaces, const Vector& zf,
                             bool carries_tracers)
    : interfaces_(interfaces),
      box_(settings.forcing.gravity),
      second_order_(settings.finite_volumes.scheme == FiniteVolumeScheme::kinetic_second_order),
      courant_(settings.time.desired_courant),
      viscosity_(constant_viscosity(settings.turbulence)),
      cells_(interfaces.mesh.npoin),
      fluxte_(carries_tracers ? interfaces.face_count() : 0),
      gradients_(interfaces) {
  if (!second_order_) return;
  dsz_ = gradz(zf, interfaces);
  surface_increments_.resize(dsz_.size());
  deep_.resize(dsz_.size());
  if (carries_tracers) hc_.resize(dsz_.size());
  positive_share_.resize(cells_.size());
  negative_share_.resize(cells_.size());
  emptying_rate_.resize(cells_.size());
}

double KineticFluxes::flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state,
                                   double dt) {
  fill_cell_states(cells_, water, state.flow.zf, dry_depth);
  balance.clear();
  if (second_order_ || viscosity_ != 0.0)
    gradients_.compute(cells_, second_order_, viscosity_, balance.x_momentum, balance.y_momentum);
  flucin(balance, water, state.flow.zf);
  balance.complete(interfaces_.mesh);
  if (second_order_) dt = std::min(dt, second_order_time_step());
  return global_min(kinetic_boundary_fluxes(balance, state, dt));
}

/// The limited increments of the surface from both ends of every face deep enough, and the share of each sign that
/// makes those of every node cancel, weighted by the areas towards the faces.
void KineticFluxes::limit_surface(const ConservedState& water, const Vector& zf) {
  const FeMesh& mesh = interfaces_.mesh;
  std::vector<double>&positive = positive_share_, &negative = negative_share_;
  std::ranges::fill(positive, 0.0);
  std::ranges::fill(negative, 0.0);
  for (int s = 0; s < std::ssize(dsz_); ++s) {
    const Interface& face = interfaces_.face(s);
    deep_[s] = deep_enough(face, water.h, zf, dsz_[s]);
    if (!deep_[s]) {
      surface_increments_[s] = {};
      continue;
    }
    const auto [left, right] = face.node;
    const PlaneVector offset{0.5 * (mesh.x[right] - mesh.x[left]), 0.5 * (mesh.y[right] - mesh.y[left])};  // m
    const PlaneVector back{-offset.x, -offset.y};
    const PlaneVector triangle = gradients_.surface_in_triangle(mesh.cells->jmi[s], cells_);
    const EndValues increments{limit_level({offset.dot(gradients_.surface(left)), offset.dot(triangle)}),
                               limit_level({back.dot(gradients_.surface(right)), back.dot(triangle)})};
    surface_increments_[s] = increments;
    for (const int end : {0, 1}) {
      const double amount = interfaces_.end_area(s, end) * increments[end];
      positive[face.node[end]] += std::max(amount, 0.0);
      negative[face.node[end]] += std::max(-amount, 0.0);
    }
  }
  parcom_nodes({positive, negative}, InterfaceMode::sum, mesh);
  for (int i = 0; i < mesh.npoin; ++i) {
    const double up = positive[i], down = negative[i];
    positive[i] = up > down ? down / up : 1.0;
    negative[i] = down > up ? up / down : 1.0;
  }
}

InterfaceFlux KineticFluxes::face_flux(int segment, const SideState& left, const SideState& right) {
  const InterfaceFlux flux = hydrostatic_flux(left, right, box_.gravity(),
                                              [&](const SideState& a, const SideState& b) { return box_.flux(a, b); });
  if (!fluxte_.empty()) fluxte_[segment] = interfaces_.face(segment).length * flux.leaving.mass;
  return flux;
}

void KineticFluxes::flucin(FluxBalance& balance, const ConservedState& water, const Vector& zf) {
  if (second_order_) return second_order_fluxes(balance, water, zf);
  add_interface_fluxes(balance, interfaces_, cells_, never_dry,
                       [&](int s, const SideState& left, const SideState& right) { return face_flux(s, left, right); });
}

/// The states of both ends at the middle of each face deep enough, from the increments of the surface, the bottom and
/// the velocities, and their fluxes. The gradients of the triangle that holds the middle are shared by both ends, and
/// what the face holds is read once for both.
[[gnu::flatten]] void KineticFluxes::second_order_fluxes(FluxBalance& balance, const ConservedState& water,
                                                         const Vector& zf) {
  const FeMesh& mesh = interfaces_.mesh;
  const IntVector& jmi = mesh.cells->jmi;
  limit_surface(water, zf);
  std::ranges::fill(emptying_rate_, courant_ / longest_step);
  const bool keep_depths = !hc_.empty();
  const double half_gravity = 0.5 * box_.gravity();
  const int count = interfaces_.face_count();
  for (int s = 0; s < count; ++s) {
    const Interface face = interfaces_.face(s);
    const auto [first, second] = face.node;
    const SideState a = cells_[first].facing(face.normal), b = cells_[second].facing(face.normal);
    if (!deep_[s]) {
      if (keep_depths) hc_[s] = {a.h, b.h};
      const InterfaceFlux flux = face_flux(s, a, b);
      balance.add(first, flux.leaving, face.normal, -face.length);
      balance.add(second, flux.entering, face.normal, face.length);
      continue;
    }
    const PlaneVector offset{0.5 * (mesh.x[second] - mesh.x[first]), 0.5 * (mesh.y[second] - mesh.y[first])};  // m
    const std::array<PlaneVector, 2> in_triangle = gradients_.velocities_in_triangle(jmi[s], cells_);
    const PlaneVector &u_in_triangle = in_triangle[0], &v_in_triangle = in_triangle[1];
    const PlaneVector tangent{-face.normal.y, face.normal.x};
    const EndValues& rise = dsz_[s];
    const auto reconstruct = [&](int end, int node, const SideState& cell, const PlaneVector& towards) {
      const double raw = surface_increments_[s][end];
      const double increment = std::max(raw, 0.0) * positive_share_[node] + std::min(raw, 0.0) * negative_share_[node];
      SideState side{.h = std::max(0.0, cell.h + increment - rise[end]), .z = cell.z + rise[end]};
      if (side.h > 0.0) {
        const Slope u{towards.dot(gradients_.u(node)), towards.dot(u_in_triangle)};
        const Slope v{towards.dot(gradients_.v(node)), towards.dot(v_in_triangle)};
        const auto along = [&](const PlaneVector& axis) {
          return limit_carried({axis.dot({u.nodal, v.nodal}), axis.dot({u.element, v.element})});
        };
        side.un = cell.un + along(face.normal);
        side.ut = cell.ut + along(tangent);
      }
      const double speed = std::max(least_wave_speed, box_.half_width(side.root_h) + std::abs(side.un));
      double& rate = emptying_rate_[node];
      rate = std::max(rate, speed * face.length / interfaces_.end_area(s, end));
      return side;
    };
    const SideState left = reconstruct(0, first, a, offset), right = reconstruct(1, second, b, {-offset.x, -offset.y});
    if (keep_depths) hc_[s] = {left.h, right.h};
    // The bottom also pushes between each node and the face.
    InterfaceFlux flux = face_flux(s, left, right);
    flux.leaving.normal += half_gravity * rise[0] * (left.h + a.h);
    flux.entering.normal += half_gravity * rise[1] * (right.h + b.h);
    balance.add(first, flux.leaving, face.normal, -face.length);
    balance.add(second, flux.entering, face.normal, face.length);
  }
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
  const auto pass = [&](int k, const BoundaryFace& face, const FaceCondition& condition) {
    const auto [flux, wave_speed] =
        kinetic_boundary_flux(condition, cells_[face.node].facing(face.normal), face.normal, box_);
    balance.add_outflow(k, face, flux);
    if (wave_speed) dt = std::min(dt, interfaces_.dthaut[face.node] * courant_ / *wave_speed);
  };
  for (int k = 0; k < std::ssize(interfaces_.boundary); ++k) {
    const auto end = boundary_end(state, interfaces_.mesh.boundary, k);
    if (!end) {
      pass(k, interfaces_.boundary[k], face_condition(state, k));
      continue;
    }
    pass(k, end->liquid, face_condition(state, end->conditions_of));
    const BoundaryFace& wall = end->wall;
    balance.add(wall.node,
                kinetic_boundary_flux(FaceCondition{}, cells_[wall.node].facing(wall.normal), wall.normal, box_).flux,
                wall.normal, -wall.length);
  }
  return dt;
}

}  // namespace quirval::hydro
