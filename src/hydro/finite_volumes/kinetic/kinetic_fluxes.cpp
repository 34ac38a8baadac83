#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

#include <algorithm>

#include "frame/parallel.h"
#include "hydro/finite_volumes/face_pairs.h"
#include "hydro/finite_volumes/kinetic/boundary_fluxes.h"
#include "hydro/finite_volumes/time_step.h"
#include "library/mesh/interfaces.h"

// The wide loops pass vectors of four doubles between inline functions only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {
namespace {

/// Not even a film: a depth that is exactly 0 on both sides.
constexpr auto without_water = [](const CellState& left, const CellState& right) {
  return left.h == 0.0 && right.h == 0.0;
};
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
  if (carries_tracers) hc_.resize(dsz_.size());
  share_.resize(cells_.size());
  emptying_rate_.resize(cells_.size());
}

double KineticFluxes::flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state,
                                   double dt) {
  fill_cell_states(cells_, water, state.flow.zf, dry_depth);
  balance.clear();
  if (second_order_ || viscosity_ != 0.0)
    gradients_.compute(cells_, second_order_, viscosity_, balance.x_momentum, balance.y_momentum);
  flucin(balance);
  balance.complete(interfaces_.mesh);
  if (second_order_) dt = std::min(dt, second_order_time_step());
  return global_min(kinetic_boundary_fluxes(balance, state, dt));
}

namespace {

/// Whether a face is far enough under water for the second order, as `deep_enough` tells from the cells.
bool deep_face(const CellState& left, const CellState& right, const EndValues& dsz) {
  return left.z < right.z + right.h && right.z < left.z + left.h &&
         std::min(left.h, right.h) > 2.0 * std::max(std::abs(dsz[0]), std::abs(dsz[1]));
}

/// The rise of the surface from the left end of a face to its middle, as the triangle which holds the middle gives
/// it: half the rise along the segment, which is one of its sides. The right end sees its opposite.
double surface_rise(const CellState& left, const CellState& right) {
  return 0.5 * ((right.h + right.z) - (left.h + left.z));
}

/// A limited increment scaled by the share that its node keeps of its sign.
double balanced(double increment, double share) {
  const bool scaled = std::signbit(share) ? increment < 0.0 : increment > 0.0;
  return scaled ? increment * std::abs(share) : increment;
}

}  // namespace

/// The share of its increments of the surface that each node keeps, so that those of each sign cancel, weighted by
/// the areas towards the faces: kept in `share_`, positive if it scales the positive increments and negative (or
/// −0) if it scales the negative ones.
void KineticFluxes::limit_surface() {
  const FeMesh& mesh = interfaces_.mesh;
  // The sums of each sign, in the room of the shares and of the rates that the face loop fills afterwards.
  std::span<double> positive = share_, negative = emptying_rate_;
  std::ranges::fill(positive, 0.0);
  std::ranges::fill(negative, 0.0);
  const CellInterfaces::Columns face = interfaces_.columns();
  const double *x = mesh.x.data(), *y = mesh.y.data();
  const CellState* cells = cells_.data();
  const EndValues* dsz = dsz_.data();
  const FlowGradients::Nodal* gradient = gradients_.nodal().data();
  const int count = interfaces_.face_count();
  for (int s = 0; s < count; ++s) {
    const int left = face.left[s], right = face.right[s];
    const CellState &a = cells[left], &b = cells[right];
    if (!(a.h > 0.0 && b.h > 0.0) || !deep_face(a, b, dsz[s])) continue;
    const double ox = 0.5 * (x[right] - x[left]), oy = 0.5 * (y[right] - y[left]);  // m
    const double rise = surface_rise(a, b);
    const double at_left = limit_level({ox * gradient[left].surface.x + oy * gradient[left].surface.y, rise});
    const double at_right = limit_level({-(ox * gradient[right].surface.x + oy * gradient[right].surface.y), -rise});
    const double weight = face.share ? face.share[s] : 1.0;
    const double left_amount = weight * face.left_area[s] * at_left;
    const double right_amount = weight * face.right_area[s] * at_right;
    // Each amount goes to the sum of its sign; the other would only gain a zero.
    (left_amount > 0.0 ? positive : negative)[left] += std::abs(left_amount);
    (right_amount > 0.0 ? positive : negative)[right] += std::abs(right_amount);
  }
  parcom_nodes({positive, negative}, InterfaceMode::sum, mesh);
  for (int i = 0; i < mesh.npoin; ++i) {
    const double up = positive[i], down = negative[i];
    share_[i] = up > down ? down / up : down > up ? -(up / down) : 1.0;
  }
}

/// A face between two cells without water passes exactly nothing, and adds only zeros: it is left out, but for the
/// discharge that the tracers read.
void KineticFluxes::flucin(FluxBalance& balance) {
  if (second_order_) return second_order_fluxes(balance);
  add_first_order_fluxes(balance, interfaces_, cells_, box_, fluxte_, wide_lanes_);
}

namespace {

template <class V>
[[gnu::always_inline]] inline void add_first_order_fluxes_in(FluxBalance& balance, const CellInterfaces& interfaces,
                                                             std::span<const CellState> states,
                                                             const BoxDistribution& box, std::span<double> discharges) {
  const auto level_flux = [&box](const LaneSides<V>& left, const LaneSides<V>& right) __attribute__((always_inline)) {
    // The particles of the left side that move along the normal, and those of the right one that move against it.
    const BoxDistribution::LaneMoments<V> outgoing = box.moments(left.root_h, left.un);
    const BoxDistribution::LaneMoments<V> incoming = box.moments(right.root_h, -right.un);
    const V mass = outgoing.mass + -incoming.mass;
    return LaneFlux<V>{mass, outgoing.normal + incoming.normal, mass * (mass >= V{} ? left.ut : right.ut)};
  };
  add_hydrostatic_fluxes_in_lanes<V>(balance, interfaces, states, box.gravity(), without_water, level_flux, discharges);
}

[[gnu::target("avx")]] void add_first_order_fluxes_wide(FluxBalance& balance, const CellInterfaces& interfaces,
                                                        std::span<const CellState> states, const BoxDistribution& box,
                                                        std::span<double> discharges) {
  add_first_order_fluxes_in<WideLanes>(balance, interfaces, states, box, discharges);
}

}  // namespace

void add_first_order_fluxes(FluxBalance& balance, const CellInterfaces& interfaces, std::span<const CellState> states,
                            const BoxDistribution& box, std::span<double> discharges, bool wide) {
  if (wide)
    add_first_order_fluxes_wide(balance, interfaces, states, box, discharges);
  else
    add_first_order_fluxes_in<Lanes>(balance, interfaces, states, box, discharges);
}

/// The states of both ends at the middle of each face deep enough, from the increments of the surface, the bottom and
/// the velocities, and their fluxes. The increments that the triangle holding the middle gives are half the rises
/// along the segment, one of its sides, and are shared by both ends. What the loop reads stays at hand in locals.
void KineticFluxes::second_order_fluxes(FluxBalance& balance) {
  const FeMesh& mesh = interfaces_.mesh;
  limit_surface();
  std::ranges::fill(emptying_rate_, courant_ / longest_step);
  const CellInterfaces::Columns face = interfaces_.columns();
  const double *x = mesh.x.data(), *y = mesh.y.data();
  const CellState* cells = cells_.data();
  const EndValues* dsz = dsz_.data();
  const double* share = share_.data();
  double* rate = emptying_rate_.data();
  EndValues* hc = hc_.empty() ? nullptr : hc_.data();
  double* fluxte = fluxte_.empty() ? nullptr : fluxte_.data();
  double *volume = balance.volume.data(), *x_momentum = balance.x_momentum.data(),
         *y_momentum = balance.y_momentum.data();
  const FlowGradients::Nodal* gradient = gradients_.nodal().data();
  const BoxDistribution box = box_;
  const double gravity = box.gravity(), half_gravity = 0.5 * gravity;
  const int count = interfaces_.face_count();
  for (int s = 0; s < count; ++s) {
    const int first = face.left[s], second = face.right[s];
    const PlaneVector normal{face.nx[s], face.ny[s]};
    const double weight = face.share ? face.share[s] : 1.0;  // of a face shared with another subdomain
    const double length = weight * face.length[s];
    const CellState &p = cells[first], &q = cells[second];
    if (p.h <= 0.0 && q.h <= 0.0) {
      // Between two dry cells, where nothing moves, every flux is 0.
      if (hc) hc[s] = {p.h, q.h};
      if (fluxte) fluxte[s] = 0.0;
      continue;
    }
    const SideState a = p.facing(normal), b = q.facing(normal);
    const EndValues& rise = dsz[s];
    const bool deep = deep_face(p, q, rise);
    SideState left = a, right = b;
    if (deep) {
      const double ox = 0.5 * (x[second] - x[first]), oy = 0.5 * (y[second] - y[first]);  // m
      const double surface = surface_rise(p, q);
      const double left_surface =
          limit_level({ox * gradient[first].surface.x + oy * gradient[first].surface.y, surface});
      const double right_surface =
          limit_level({-(ox * gradient[second].surface.x + oy * gradient[second].surface.y), -surface});
      // The rises of the two velocities from the left end to the middle, along the segment, in the frame of the face.
      const double au = 0.5 * (q.u - p.u), av = 0.5 * (q.v - p.v);
      const double along_normal = normal.x * au + normal.y * av, along_tangent = -normal.y * au + normal.x * av;
      const auto reconstruct = [&](SideState& side, int node, double increment, double bottom, double towards_x,
                                   double towards_y, double sign) {
        const double h = side.h;
        side.h = std::max(0.0, h + balanced(increment, share[node]) - bottom);
        side.z += bottom;
        side.root_h = std::sqrt(side.h);  // not negative
        if (side.h > 0.0) {
          const double nodal_u = towards_x * gradient[node].u.x + towards_y * gradient[node].u.y;
          const double nodal_v = towards_x * gradient[node].v.x + towards_y * gradient[node].v.y;
          side.un += limit_carried({normal.x * nodal_u + normal.y * nodal_v, sign * along_normal});
          side.ut += limit_carried({-normal.y * nodal_u + normal.x * nodal_v, sign * along_tangent});
        } else {
          side.un = side.ut = 0.0;
        }
      };
      reconstruct(left, first, left_surface, rise[0], ox, oy, 1.0);
      reconstruct(right, second, right_surface, rise[1], -ox, -oy, -1.0);
      const double left_speed = std::max(least_wave_speed, box.half_width(left.root_h) + std::abs(left.un));
      const double right_speed = std::max(least_wave_speed, box.half_width(right.root_h) + std::abs(right.un));
      rate[first] = std::max(rate[first], left_speed * length / (weight * face.left_area[s]));
      rate[second] = std::max(rate[second], right_speed * length / (weight * face.right_area[s]));
    }
    if (hc) hc[s] = {left.h, right.h};
    InterfaceFlux flux =
        hydrostatic_flux(left, right, gravity, [&](const SideState& l, const SideState& r) { return box.flux(l, r); });
    if (fluxte) fluxte[s] = length * flux.leaving.mass;
    if (deep) {
      // The bottom also pushes between each node and the face.
      flux.leaving.normal += half_gravity * rise[0] * (left.h + a.h);
      flux.entering.normal += half_gravity * rise[1] * (right.h + b.h);
    }
    const NormalFlux &out = flux.leaving, &in = flux.entering;
    volume[first] -= length * out.mass;
    x_momentum[first] -= length * (normal.x * out.normal - normal.y * out.tangential);
    y_momentum[first] -= length * (normal.y * out.normal + normal.x * out.tangential);
    volume[second] += length * in.mass;
    x_momentum[second] += length * (normal.x * in.normal - normal.y * in.tangential);
    y_momentum[second] += length * (normal.y * in.normal + normal.x * in.tangential);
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
