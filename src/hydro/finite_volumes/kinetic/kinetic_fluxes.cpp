#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

#include <algorithm>
#include <array>
#include <limits>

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
  if (!second_order_) {
    if (viscosity_ != 0.0) moving_.resize(cells_.size());
    return;
  }
  dsz_ = gradz(zf, interfaces);
  if (carries_tracers) hc_.resize(dsz_.size());
  share_.resize(cells_.size());
  emptying_rate_.resize(cells_.size());
}

double KineticFluxes::flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state,
                                   double dt) {
  fill_cell_states(cells_, water, state.flow.zf, dry_depth, moving_);
  balance.clear();
  if (second_order_)
    gradients_.compute(cells_, true, viscosity_, balance.x_momentum, balance.y_momentum);
  else if (viscosity_ != 0.0)
    gradients_.add_viscous_terms(cells_, viscosity_, balance.x_momentum, balance.y_momentum, moving_);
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

namespace {

/// The faces of one stretch of the face loop, side by side, so that the arithmetic runs down columns with no branch
/// and no chain of divisions and roots from one face to the next. Entry `end` 0 is the left end of a face, 1 the right.
struct FaceBlock {
  static constexpr int size = 32;  // the block stays in the first level of the cache
  std::array<int, size> segment;
  /// Of the cells: depth, m; velocities along the normal and along the face, m/s; bottom, m.
  std::array<std::array<double, size>, 2> h, un, ut, z;
  /// The balanced increment of the surface and that of the bottom from each end to the middle, m; both 0 on a face
  /// left at first order.
  std::array<std::array<double, size>, 2> surface, bottom;
  /// The increments of the two velocities from each end by the gradient at the node, and from the left end along the
  /// segment (the right end sees their opposites), m/s.
  std::array<std::array<double, size>, 2> nodal_un, nodal_ut;
  std::array<double, size> along_un, along_ut;
  /// The area between each end and the face, m², and the length of the face, m; a face at first order bounds no
  /// time step, and has an infinite area here.
  std::array<std::array<double, size>, 2> area;
  std::array<double, size> length;
  // What the arithmetic gives: the reconstructed depths, the flux through one metre of face (volume, normal momentum
  // leaving and entering, tangential momentum), and the rate at which it drains each end's part of its cell, 1/s.
  std::array<std::array<double, size>, 2> depth, drain;
  std::array<double, size> mass, leaving, entering, tangential;
};

/// The reconstructed states at the middle of the faces of the block `f`, and their fluxes.
void block_fluxes(FaceBlock& f, int count, const BoxDistribution& box) {
  const double half_gravity = 0.5 * box.gravity();
  for (int i = 0; i < count; ++i) {
    std::array<double, 2> h, un, ut, z, above, root;
    for (int end = 0; end < 2; ++end) {
      const double sign = end == 0 ? 1.0 : -1.0;
      h[end] = std::max(0.0, f.h[end][i] + f.surface[end][i] - f.bottom[end][i]);
      // Both worked out and one kept, so that the loop has no branch.
      const double moved_un = f.un[end][i] + limit_carried({f.nodal_un[end][i], sign * f.along_un[i]});
      const double moved_ut = f.ut[end][i] + limit_carried({f.nodal_ut[end][i], sign * f.along_ut[i]});
      const bool wet = h[end] > 0.0;
      un[end] = wet ? moved_un : 0.0;
      ut[end] = wet ? moved_ut : 0.0;
      z[end] = f.z[end][i] + f.bottom[end][i];
      const double speed = std::max(least_wave_speed, box.half_width(std::sqrt(h[end])) + std::abs(un[end]));
      f.drain[end][i] = speed * f.length[i] / f.area[end][i];
      f.depth[end][i] = h[end];
    }
    // Hydrostatic reconstruction: both ends stand on the higher bottom.
    const double step = z[1] - z[0];
    above[0] = std::max(0.0, h[0] - std::max(0.0, step));
    above[1] = std::max(0.0, h[1] - std::max(0.0, -step));
    for (int end = 0; end < 2; ++end) root[end] = std::sqrt(above[end]);
    const NormalFlux out = box.outgoing({.un = un[0], .root_h = root[0]});
    const NormalFlux in = box.incoming({.un = un[1], .root_h = root[1]});
    const double mass = out.mass + in.mass;
    f.mass[i] = mass;
    f.tangential[i] = mass * (mass >= 0.0 ? ut[0] : ut[1]);
    // The water below the step presses against it, and the bottom pushes between each node and the face.
    const double normal = out.normal + in.normal;
    f.leaving[i] = (normal + half_gravity * (h[0] * h[0] - above[0] * above[0])) +
                   half_gravity * f.bottom[0][i] * (h[0] + f.h[0][i]);
    f.entering[i] = (normal + half_gravity * (h[1] * h[1] - above[1] * above[1])) +
                    half_gravity * f.bottom[1][i] * (h[1] + f.h[1][i]);
  }
}

}  // namespace

/// The states of both ends at the middle of each face deep enough, from the increments of the surface, the bottom and
/// the velocities, and their fluxes. The increments that the triangle holding the middle gives are half the rises
/// along the segment, one of its sides, and are shared by both ends. The faces go by blocks: what each reads from the
/// cells and the nodes is gathered, the fluxes are worked out down the columns, and the balances take them.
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
  FaceBlock f;  // uninitialised: each block writes what it reads
  const int count = interfaces_.face_count();
  for (int next = 0; next < count;) {
    int n = 0;
    for (; next < count && n < FaceBlock::size; ++next) {
      const int s = next, first = face.left[s], second = face.right[s];
      const CellState &p = cells[first], &q = cells[second];
      if (p.h <= 0.0 && q.h <= 0.0) {
        // Between two dry cells, where nothing moves, every flux is 0.
        if (hc) hc[s] = {p.h, q.h};
        if (fluxte) fluxte[s] = 0.0;
        continue;
      }
      const PlaneVector normal{face.nx[s], face.ny[s]};
      const double weight = face.share ? face.share[s] : 1.0;  // of a face shared with another subdomain
      const SideState a = p.facing(normal), b = q.facing(normal);
      f.segment[n] = s;
      f.length[n] = weight * face.length[s];
      f.h[0][n] = a.h, f.un[0][n] = a.un, f.ut[0][n] = a.ut, f.z[0][n] = a.z;
      f.h[1][n] = b.h, f.un[1][n] = b.un, f.ut[1][n] = b.ut, f.z[1][n] = b.z;
      const EndValues& rise = dsz[s];
      if (!deep_face(p, q, rise)) {
        for (const int end : {0, 1}) {
          f.surface[end][n] = f.bottom[end][n] = 0.0;
          f.area[end][n] = std::numeric_limits<double>::infinity();
          f.nodal_un[end][n] = f.nodal_ut[end][n] = 0.0;
        }
        f.along_un[n] = f.along_ut[n] = 0.0;
        ++n;
        continue;
      }
      const double ox = 0.5 * (x[second] - x[first]), oy = 0.5 * (y[second] - y[first]);  // m
      const double surface = surface_rise(p, q);
      const FlowGradients::Nodal &at_first = gradient[first], &at_second = gradient[second];
      f.surface[0][n] =
          balanced(limit_level({ox * at_first.surface.x + oy * at_first.surface.y, surface}), share[first]);
      f.surface[1][n] =
          balanced(limit_level({-(ox * at_second.surface.x + oy * at_second.surface.y), -surface}), share[second]);
      f.bottom[0][n] = rise[0], f.bottom[1][n] = rise[1];
      f.area[0][n] = weight * face.left_area[s], f.area[1][n] = weight * face.right_area[s];
      // The rises of the two velocities from the left end to the middle, along the segment, in the frame of the face.
      const double au = 0.5 * (q.u - p.u), av = 0.5 * (q.v - p.v);
      const double along_normal = normal.x * au + normal.y * av, along_tangent = -normal.y * au + normal.x * av;
      const auto nodal = [&](int end, const FlowGradients::Nodal& at, double towards_x, double towards_y) {
        const double nodal_u = towards_x * at.u.x + towards_y * at.u.y;
        const double nodal_v = towards_x * at.v.x + towards_y * at.v.y;
        f.nodal_un[end][n] = normal.x * nodal_u + normal.y * nodal_v;
        f.nodal_ut[end][n] = -normal.y * nodal_u + normal.x * nodal_v;
      };
      nodal(0, at_first, ox, oy);
      nodal(1, at_second, -ox, -oy);
      f.along_un[n] = along_normal, f.along_ut[n] = along_tangent;
      ++n;
    }
    block_fluxes(f, n, box_);
    for (int i = 0; i < n; ++i) {
      const int s = f.segment[i], first = face.left[s], second = face.right[s];
      const double nx = face.nx[s], ny = face.ny[s], length = f.length[i];
      rate[first] = std::max(rate[first], f.drain[0][i]);
      rate[second] = std::max(rate[second], f.drain[1][i]);
      if (hc) hc[s] = {f.depth[0][i], f.depth[1][i]};
      const double mass = f.mass[i], tangential = f.tangential[i];
      if (fluxte) fluxte[s] = length * mass;
      volume[first] -= length * mass;
      x_momentum[first] -= length * (nx * f.leaving[i] - ny * tangential);
      y_momentum[first] -= length * (ny * f.leaving[i] + nx * tangential);
      volume[second] += length * mass;
      x_momentum[second] += length * (nx * f.entering[i] - ny * tangential);
      y_momentum[second] += length * (ny * f.entering[i] + nx * tangential);
    }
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
    pass(k, end->liquid, end_condition(state, interfaces_.mesh.boundary, *end, k));
    const BoundaryFace& wall = end->wall;
    balance.add(wall.node,
                kinetic_boundary_flux(FaceCondition{}, cells_[wall.node].facing(wall.normal), wall.normal, box_).flux,
                wall.normal, -wall.length);
  }
  return dt;
}

}  // namespace quirval::hydro
