#include "hydro/boundaries/thompson.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "frame/parallel.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

constexpr double wet_depth = 0.02;        // m
constexpr double smallest_divisor = 0.1;  // m
/// s. Where only the level is prescribed, the water beyond moves with the flow as it has been over about this time, so
/// that a wave that leaves does not set it moving: a shorter wave goes out, a longer one and the tide see a level.
constexpr double mean_flow_time_scale = 300.0;

double norm(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

ThompsonBoundaries::ThompsonBoundaries(const FlowSettings& settings, const FeMesh& mesh, FlowState& state,
                                       Streamline& streamline)
    : mesh_(mesh), state_(state), streamline_(streamline), gravity_(settings.forcing.gravity) {
  for (int k = 0; k < mesh.npbound; ++k)
    if (settings.boundaries.is_thompson(state.boundary.numliq[k])) points_.push_back(k);
  for (Vector* field :
       {&saved_depth_, &celerity_, &u_, &v_, &depth_, &advecting_u_, &advecting_v_, &wet_, &wet_surface_, &surface_,
        &surface_slope_x_, &surface_slope_y_, &centroid_x_, &centroid_y_, &bed_slope_x_, &bed_slope_y_})
    *field = zero_vector("THOMPS", Discretisation::linear, mesh.disc_table);
  shared_ = allvec("THOMPS", mesh.npbound);
  set_wave_directions();

  const std::vector<double> per_point(points_.size());
  feet_.resize(static_cast<int>(points_.size()));
  invariants_.resize(points_.size());
  times_inside_.resize(points_.size());
  outside_.resize(points_.size());
  mean_flow_.resize(points_.size());
  tracer_invariants_.assign(state.tracers.size(), per_point);
  at_feet_.assign(first_tracer + state.tracers.size(), per_point);
  const auto carry = [&](const Vector& field) { fields_.push_back({field, at_feet_[fields_.size()]}); };
  for (const Vector* field : {&u_, &v_, &depth_, &state.flow.zf}) carry(*field);
  for (const TracerFields& tracer : state.tracers) carry(tracer.t);
}

/// Each node is given the nearest traced point, whose outward normal the families of waves take near it (see
/// `wave_direction`).
void ThompsonBoundaries::set_wave_directions() {
  const MeshBoundary& boundary = mesh_.boundary;
  std::vector<bool> traced(mesh_.npbound, false);
  for (const int k : points_) traced[k] = true;
  across_.assign(mesh_.npoin, Direction{});
  nearest_.assign(mesh_.npoin, -1);

  using Reach = std::pair<double, int>;  // distance from the traced point that gives the direction, node
  std::vector<double> distance(mesh_.npoin, std::numeric_limits<double>::infinity());
  std::priority_queue<Reach, std::vector<Reach>, std::greater<>> front;
  for (const int k : points_) {
    const int next = boundary.next(k), previous = boundary.previous(k), node = boundary.nbor[k];
    Direction normal;
    if (next != k && traced[next]) {
      normal.x += boundary.xsgbor(k, SegmentNormal::starting_scaled);
      normal.y += boundary.ysgbor(k, SegmentNormal::starting_scaled);
    }
    if (previous != k && traced[previous]) {
      normal.x += boundary.xsgbor(k, SegmentNormal::ending_scaled);
      normal.y += boundary.ysgbor(k, SegmentNormal::ending_scaled);
    }
    if (const double length = norm(normal.x, normal.y); length > 0.0)
      across_[node] = {normal.x / length, normal.y / length};
    else
      across_[node] = {boundary.xnebor(k, PointNormal::unit), boundary.ynebor(k, PointNormal::unit)};
    distance[node] = 0.0;
    nearest_[node] = node;
    front.emplace(0.0, node);
  }

  std::vector<std::vector<int>> neighbours(mesh_.npoin);
  for (int s = 0; s < mesh_.nsegment; ++s) {
    const int a = mesh_.segments.gloseg(s, 0), b = mesh_.segments.gloseg(s, 1);
    if (a >= mesh_.npoin || b >= mesh_.npoin) continue;
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  while (!front.empty()) {
    const auto [reach, node] = front.top();
    front.pop();
    if (reach > distance[node]) continue;
    const int from = nearest_[node];
    for (const int other : neighbours[node]) {
      const double candidate = norm(mesh_.x[other] - mesh_.x[from], mesh_.y[other] - mesh_.y[from]);
      if (!(candidate < distance[other])) continue;
      distance[other] = candidate;
      nearest_[other] = from;
      front.emplace(candidate, other);
    }
  }
}

void ThompsonBoundaries::boundary_values_from_interior() {
  const FlowFields& flow = state_.flow;
  for (const int k : points_) {
    const int node = mesh_.boundary.nbor[k];
    state_.boundary.ubor[k] = flow.u[node];
    state_.boundary.vbor[k] = flow.v[node];
    state_.boundary.hbor[k] = flow.h[node];
    for (TracerFields& tracer : state_.tracers) tracer.boundary.tbor[k] = tracer.t[node];
  }
  ov<"X=Y">({.x = saved_depth_, .y = flow.h});
}

void ThompsonBoundaries::thomps() {
  prepare_fields();
  find_bed_slope();
  follow_flow();
  follow_wave(1.0, &Invariants::plus);
  follow_wave(-1.0, &Invariants::minus);
  set_boundary_values();
}

/// What is prescribed stands beyond the boundary, and what is not is that of the flow. A prescribed level alone comes
/// with the mean velocity: with the velocity of the moment, a wave on its way out would find the level held behind it,
/// and go back.
void ThompsonBoundaries::prepare_fields() {
  const BoundaryValues& boundary = state_.boundary;
  const FlowFields& flow = state_.flow;
  ov<"X=Y">({.x = depth_, .y = saved_depth_});
  ov<"X=Y">({.x = u_, .y = flow.u});
  ov<"X=Y">({.x = v_, .y = flow.v});
  smooth_carried_fields();
  follow_mean_velocity();
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const int k = points_[i], node = mesh_.boundary.nbor[k];
    Outside& outside = outside_[i];
    outside = {saved_depth_[node], flow.u[node], flow.v[node]};
    if (boundary.lihbor[k] == BoundaryType::prescribed) outside = {boundary.hbor[k], mean_flow_[i].u, mean_flow_[i].v};
    if (prescribes_velocity(boundary.liubor[k])) outside.u = boundary.ubor[k];
    if (prescribes_velocity(boundary.livbor[k])) outside.v = boundary.vbor[k];
  }

  for (int node = 0; node < mesh_.npoin; ++node)
    celerity_[node] = std::sqrt(std::max(gravity_ * saved_depth_[node], 0.0));
}

/// The characteristics carry the flow without its node-to-node part, which no wave of the mesh resolves: a boundary
/// whose outgoing wave starts two cells inside reads it there in phase with its own, and feeds it at every step, so
/// that a level rising through a Thompson boundary at Courant numbers above 1 grows a wiggle beside it. One
/// pass of the mass matrix over the lumped mass takes it out. It reads a field a little off each point, towards the
/// mean centroid of the point's triangles, which on an irregular mesh lies a different way at every point; so it is
/// the surface that is smoothed, over the wet points alone, and the depth carried is that surface over the bottom:
/// at a dry point beside water it is less than nothing, so that a foot in a triangle with a dry corner reads the
/// water's surface and not the bank's, and what it multiplies is taken at no less than nothing. Smoothing the depth
/// itself would take the bottom's slope into the surface: where the banks slope down to a river's outlet, the surface
/// that the outgoing waves bring to its points would alternate from point to point, and still water behind it would
/// move. The dry points, whose surface is their bottom, would raise the surface beside them, and still water behind a
/// Thompson boundary that runs up a dry bank would move where the water meets the bank; with no depth at a dry corner
/// the feet would read the bank's bed, with the same effect beside the boundary's ends.
void ThompsonBoundaries::smooth_carried_fields() {
  for (Vector* field : {&u_, &v_}) {
    vector(*field, '=', "MASVEC", Discretisation::linear, {.f = *field}, mesh_);
    parcom_nodes({*field}, InterfaceMode::sum, mesh_);
    os<"X=YZ">({.x = *field, .y = *field, .z = state_.masses.unsv2d});
  }
  const Vector& bottom = state_.flow.zf;
  for (int node = 0; node < mesh_.npoin; ++node) {
    wet_[node] = depth_[node] > wet_depth ? 1.0 : 0.0;
    surface_[node] = depth_[node] + bottom[node];
    wet_surface_[node] = wet_[node] * surface_[node];
  }
  vector(wet_surface_, '=', "MASVEC", Discretisation::linear, {.f = wet_surface_}, mesh_);
  vector(wet_, '=', "MASVEC", Discretisation::linear, {.f = wet_}, mesh_);
  parcom_nodes({wet_surface_, wet_}, InterfaceMode::sum, mesh_);
  find_shift_of_smoothing();
  const Vector& lumped_inverse = state_.masses.unsv2d;
  for (int node = 0; node < mesh_.npoin; ++node) {
    if (!(wet_[node] > 0.0)) continue;
    double surface = wet_surface_[node] / wet_[node];
    if (wet_[node] * lumped_inverse[node] > 1.0 - 1e-9)
      surface -= surface_slope_x_[node] * (centroid_x_[node] - mesh_.x[node]) +
                 surface_slope_y_[node] * (centroid_y_[node] - mesh_.y[node]);
    depth_[node] = surface - bottom[node];
  }
}

/// The pass reads a field that varies linearly at the centroid of each point's triangles, weighted by its hat function,
/// which on an irregular mesh lies off the point: where all of a point's triangles are wet, that shift is taken back
/// along the surface's own slope, so that a surface sloping evenly, as a uniform flow's does, is carried as it stands.
/// Without it, on a jittered mesh the surface of a uniform flow would come to a Thompson outlet off by millimetres from
/// point to point, and its points would let out more or less than the flow brings.
void ThompsonBoundaries::find_shift_of_smoothing() {
  const Vector& lumped_inverse = state_.masses.unsv2d;
  if (!centroids_found_) {
    for (auto [centroid, coordinate] : {std::pair{&centroid_x_, &mesh_.x}, std::pair{&centroid_y_, &mesh_.y}}) {
      vector(*centroid, '=', "MASVEC", Discretisation::linear, {.f = *coordinate}, mesh_);
      parcom_nodes({*centroid}, InterfaceMode::sum, mesh_);
      os<"X=XY">({.x = *centroid, .y = lumped_inverse});
    }
    centroids_found_ = true;
  }
  for (auto [slope, formula] :
       {std::pair{&surface_slope_x_, "GRADF          X"}, std::pair{&surface_slope_y_, "GRADF          Y"}}) {
    vector(*slope, '=', formula, Discretisation::linear, {.f = surface_}, mesh_);
    parcom_nodes({*slope}, InterfaceMode::sum, mesh_);
    os<"X=XY">({.x = *slope, .y = lumped_inverse});
  }
}

void ThompsonBoundaries::find_bed_slope() {
  for (auto [slope, formula] :
       {std::pair{&bed_slope_x_, "GRADF          X"}, std::pair{&bed_slope_y_, "GRADF          Y"}}) {
    vector(*slope, '=', formula, Discretisation::linear, {.f = state_.flow.zf}, mesh_);
    parcom_nodes({*slope}, InterfaceMode::sum, mesh_);
    os<"X=XY">({.x = *slope, .y = state_.masses.unsv2d});
  }
}

/// By the time elapsed, so once in each step whatever the number of passes, and also when the time runs backwards.
void ThompsonBoundaries::follow_mean_velocity() {
  const FlowFields& flow = state_.flow;
  const double now = state_.clock.flow_time;
  const double share = mean_flow_started_ ? std::min(std::abs(now - mean_flow_time_) / mean_flow_time_scale, 1.0) : 1.0;
  mean_flow_started_ = true;
  mean_flow_time_ = now;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const int node = mesh_.boundary.nbor[points_[i]];
    mean_flow_[i].u += share * (flow.u[node] - mean_flow_[i].u);
    mean_flow_[i].v += share * (flow.v[node] - mean_flow_[i].v);
  }
}

/// A characteristic that enters at a point starts beyond it, and one that leaves starts inside: the point holds the
/// outside water for the first, and its own for the second, which passes by it and would otherwise read the prescribed
/// values too. A dry point, which takes no values of its own, keeps the smoothed surface of the water beside it: with
/// no depth, it would put its bed into the surface that the feet of its wet neighbours read, and still water behind a
/// Thompson boundary that runs up a dry bank would rise and move at the last wet point.
void ThompsonBoundaries::put_outside_values() {
  const MeshBoundary& boundary = mesh_.boundary;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const int k = points_[i], node = boundary.nbor[k];
    if (!(saved_depth_[node] > wet_depth)) continue;
    const bool enters = boundary.xnebor[k] * advecting_u_[node] + boundary.ynebor[k] * advecting_v_[node] <= 0.0;
    const Outside water = enters ? outside_[i] : Outside{saved_depth_[node], state_.flow.u[node], state_.flow.v[node]};
    depth_[node] = water.depth;
    u_[node] = water.u;
    v_[node] = water.v;
  }
}

/// The waves run across the boundary, along the outward normal of the nearest traced point, at that point and inside
/// alike, whatever the sense of the flow: the families are the same whichever way a point's normal is taken, so only
/// their agreement matters. Were each node to take its own flow's sense, at slack water a node whose current has
/// turned would run a family the other way, and a characteristic that should come from tens of cells inside would stop
/// within a cell of the boundary, which would then take the values beside it, which it drives itself. Were the traced
/// points to take the sense of their own current, or the nodes inside that of theirs, a current that turns at one point
/// of a mouth before the next, or runs along it, would carry the outgoing waves of one point against those of its
/// neighbour: the surface along the mouth would stand off from point to point, and which way each point goes would
/// hang on the last digits of the solve.
ThompsonBoundaries::Direction ThompsonBoundaries::wave_direction(int node) const {
  const int traced = nearest_[node];
  if (traced < 0) return {};
  return across_[traced];
}

/// Fills the first rows of `at_feet_`, along the advecting field.
void ThompsonBoundaries::trace(int field_count) {
  put_outside_values();
  for (int i = 0; i < feet_.size(); ++i) {
    const int node = mesh_.boundary.nbor[points_[i]];
    feet_.positions[i] = {mesh_.x[node], mesh_.y[node]};
    feet_.feet[i] = gtsh11(streamline_.mesh(), node);
  }
  streamline_.scaract({.u = advecting_u_, .v = advecting_v_, .dt = state_.clock.flow_time_step}, feet_,
                      CarriedFields(std::span<const CarriedField>(fields_).first(field_count)));
  if (!several_processors()) return;

  // A point that starts in another subdomain has read 0.
  for (std::vector<double>& values : std::span(at_feet_).first(field_count)) {
    shared_.fill(0.0);
    ovdb<"X=Y">({.x = shared_, .y = values}, points_);
    parcom_boundary(shared_, InterfaceMode::largest_magnitude, mesh_);
    ovbd<"X=Y">({.x = values, .y = shared_}, points_);
  }
}

/// The flow itself carries the velocity across it, and the tracers.
void ThompsonBoundaries::follow_flow() {
  const FlowFields& flow = state_.flow;
  ov<"X=Y">({.x = advecting_u_, .y = flow.u});
  ov<"X=Y">({.x = advecting_v_, .y = flow.v});
  trace(static_cast<int>(fields_.size()));

  for (int i = 0; i < feet_.size(); ++i) {
    const int k = points_[i], node = mesh_.boundary.nbor[k];
    const Direction n = wave_direction(node);
    const double u = flow.u[node], v = flow.v[node], depth = std::max(at_feet_[carried_depth][i], 0.0);
    invariants_[i].tangential =
        depth * ((n.x * v - n.y * u) - (n.x * at_feet_[carried_v][i] - n.y * at_feet_[carried_u][i]));

    const bool leaves = mesh_.boundary.xnebor[k] * u + mesh_.boundary.ynebor[k] * v > 0.0;
    for (std::size_t j = 0; j < state_.tracers.size(); ++j) {
      const TracerFields& tracer = state_.tracers[j];
      const double carried = leaves ? at_feet_[first_tracer + j][i] : tracer.boundary.tbor[k];
      tracer_invariants_[j][i] = depth * (carried - tracer.t[node]);
    }
  }
}

/// The waves that run at u · n + sign · c carry c h + sign · h (ũ − u) · n, with h measured from the point's bottom.
/// Along the way the bottom and the friction change what they carry, by c (u · n)(n · grad(zf)) − sign · cf |u| u · n /
/// 2 per second. In a uniform flow on a slope the level that a wave brings from upstream stands higher by the fall
/// along its path, and the friction, which holds that flow against the slope, takes as much from it: without both, a
/// Thompson outlet let out more than came, 5 to 7 % more at a Courant number of 1 and 175 % more at 20, and the reach
/// beside it drained. The bottom's part is taken here; the friction's where the velocity is found.
void ThompsonBoundaries::follow_wave(double sign, double Invariants::*invariant) {
  const FlowFields& flow = state_.flow;
  for (int node = 0; node < mesh_.npoin; ++node) {
    const Direction n = wave_direction(node);
    const double speed = flow.u[node] * n.x + flow.v[node] * n.y + sign * celerity_[node];
    advecting_u_[node] = n.x * speed;
    advecting_v_[node] = n.y * speed;
  }
  trace(first_tracer);

  const double dt = state_.clock.flow_time_step;
  for (int i = 0; i < feet_.size(); ++i) {
    const int k = points_[i], node = mesh_.boundary.nbor[k];
    const Direction n = wave_direction(node);
    const double surface = at_feet_[carried_bottom][i] + at_feet_[carried_depth][i];
    const double depth = std::max(at_feet_[carried_depth][i], 0.0), c = celerity_[node];
    const double gain = n.x * (at_feet_[carried_u][i] - flow.u[node]) + n.y * (at_feet_[carried_v][i] - flow.v[node]);
    // A wave that runs inwards at the point comes from beyond it, where nothing acted on it.
    const bool from_inside =
        advecting_u_[node] * mesh_.boundary.xnebor[k] + advecting_v_[node] * mesh_.boundary.ynebor[k] > 0.0;
    const double inside = from_inside ? std::abs(dt) : 0.0;
    (sign > 0.0 ? times_inside_[i].plus : times_inside_[i].minus) = inside;
    // Only the fall across the boundary, along which the waves run: the bottom that slopes along it changes the depth
    // under a current along it as little as the current's own change along it, and neither is seen here.
    const double bed_drive =
        c * (n.x * flow.u[node] + n.y * flow.v[node]) * (n.x * bed_slope_x_[node] + n.y * bed_slope_y_[node]);
    invariants_[i].*invariant =
        sign * gain * depth + (surface - flow.zf[node]) * c + std::copysign(inside, dt) * bed_drive;
  }
}

/// The friction, cf |u| / 2 per second on the normal velocity, is taken at the new velocity, so that it cannot
/// overshoot where a step is longer than the time the friction needs to stop the flow.
void ThompsonBoundaries::set_boundary_values() {
  BoundaryValues& boundary = state_.boundary;
  const Vector& cf = state_.friction.cf;
  for (int i = 0; i < feet_.size(); ++i) {
    const int k = points_[i], node = mesh_.boundary.nbor[k];
    const auto [tangential, plus, minus] = invariants_[i];
    const double c = celerity_[node];
    boundary.ubor[k] = boundary.vbor[k] = 0.0;
    if (!(c * c > wet_depth * gravity_)) continue;
    const double frictionless_depth = (plus + minus) / (2.0 * c);
    const Direction n = wave_direction(node);
    const double u = state_.flow.u[node], v = state_.flow.v[node], normal = n.x * u + n.y * v;
    const double divisor = std::max(frictionless_depth, smallest_divisor);
    const double friction = cf.empty() ? 0.0 : 0.5 * cf[node] * norm(u, v);
    const auto [plus_time, minus_time] = times_inside_[i];
    // Along the normal: u' = u + (plus − minus) / 2 / h − (plus time + minus time) · friction · u' / 2 / h.
    const double new_normal =
        (normal + 0.5 * (plus - minus) / divisor) / (1.0 + 0.5 * (plus_time + minus_time) * friction / divisor);
    const double along = (new_normal - normal) * divisor;
    const double depth = frictionless_depth + 0.5 * (minus_time - plus_time) * friction * new_normal / c;
    boundary.hbor[k] = std::max(depth, 0.0);
    if (!(depth > wet_depth)) continue;

    boundary.ubor[k] = u + (n.x * along + n.y * tangential) / divisor;
    boundary.vbor[k] = v + (n.y * along - n.x * tangential) / divisor;
    for (std::size_t j = 0; j < state_.tracers.size(); ++j)
      state_.tracers[j].boundary.tbor[k] = tracer_invariants_[j][i] / divisor + state_.tracers[j].t[node];
  }
}

}  // namespace quirval::hydro
