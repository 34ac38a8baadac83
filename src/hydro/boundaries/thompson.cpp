#include "hydro/boundaries/thompson.h"

#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {
namespace {

constexpr double smallest_norm = 1e-12;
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
  for (Vector* field : {&saved_depth_, &celerity_, &surface_, &downhill_x_, &downhill_y_, &u_, &v_, &depth_,
                        &advecting_u_, &advecting_v_})
    *field = zero_vector("THOMPS", Discretisation::linear, mesh.disc_table);
  shared_ = allvec("THOMPS", mesh.npbound);

  const std::vector<double> per_point(points_.size());
  across_.resize(mesh.npoin);
  for (const int k : points_) across_[mesh.boundary.nbor[k]] = {mesh.boundary.xnebor[k], mesh.boundary.ynebor[k]};
  feet_.resize(static_cast<int>(points_.size()));
  invariants_.resize(points_.size());
  outside_.resize(points_.size());
  mean_flow_.resize(points_.size());
  tracer_invariants_.assign(state.tracers.size(), per_point);
  at_feet_.assign(first_tracer + state.tracers.size(), per_point);
  const auto carry = [&](const Vector& field) { fields_.push_back({field, at_feet_[fields_.size()]}); };
  for (const Vector* field : {&u_, &v_, &depth_, &state.flow.zf}) carry(*field);
  for (const TracerFields& tracer : state.tracers) carry(tracer.t);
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
  ov<"X=Y+Z">({.x = surface_, .y = saved_depth_, .z = state_.flow.zf});
  const FormulaInputs downhill{.xmul = -1.0, .f = surface_, .maskel = state_.masks.element_mask()};
  vector(downhill_x_, '=', "GRADF          X", Discretisation::linear, downhill, mesh_);
  vector(downhill_y_, '=', "GRADF          Y", Discretisation::linear, downhill, mesh_);
  parcom_nodes({downhill_x_, downhill_y_}, InterfaceMode::sum, mesh_);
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
/// values too.
void ThompsonBoundaries::put_outside_values() {
  const MeshBoundary& boundary = mesh_.boundary;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const int k = points_[i], node = boundary.nbor[k];
    const bool enters = boundary.xnebor[k] * advecting_u_[node] + boundary.ynebor[k] * advecting_v_[node] <= 0.0;
    const Outside water = enters ? outside_[i] : Outside{saved_depth_[node], state_.flow.u[node], state_.flow.v[node]};
    depth_[node] = water.depth;
    u_[node] = water.u;
    v_[node] = water.v;
  }
}

/// At a point of the boundary the waves run across it, inwards where the flow enters and outwards elsewhere: along the
/// flow, a current that slackens there would turn them along the boundary, and what they carried would feed the
/// current alongside it, which grows with each slack water.
ThompsonBoundaries::Direction ThompsonBoundaries::flow_direction(int node) const {
  const double u = state_.flow.u[node], v = state_.flow.v[node];
  if (const Direction out = across_[node]; out.x != 0.0 || out.y != 0.0)
    return out.x * u + out.y * v >= 0.0 ? out : Direction{-out.x, -out.y};
  const double speed = norm(u, v);
  return speed > smallest_norm ? Direction{u / speed, v / speed} : Direction{};
}

ThompsonBoundaries::Direction ThompsonBoundaries::flow_or_slope_direction(int node) const {
  if (const Direction n = flow_direction(node); n.x != 0.0 || n.y != 0.0) return n;
  const double slope = norm(downhill_x_[node], downhill_y_[node]);
  return slope > smallest_norm ? Direction{downhill_x_[node] / slope, downhill_y_[node] / slope} : Direction{};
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
    const Direction n = flow_direction(node);
    const double u = flow.u[node], v = flow.v[node], depth = at_feet_[carried_depth][i];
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
void ThompsonBoundaries::follow_wave(double sign, double Invariants::*invariant) {
  const FlowFields& flow = state_.flow;
  for (int node = 0; node < mesh_.npoin; ++node) {
    const Direction n = flow_or_slope_direction(node);
    const double speed = flow.u[node] * n.x + flow.v[node] * n.y + sign * celerity_[node];
    advecting_u_[node] = n.x * speed;
    advecting_v_[node] = n.y * speed;
  }
  trace(first_tracer);

  for (int i = 0; i < feet_.size(); ++i) {
    const int node = mesh_.boundary.nbor[points_[i]];
    const Direction n = flow_direction(node);
    const double depth = at_feet_[carried_depth][i];
    const double gain = n.x * (at_feet_[carried_u][i] - flow.u[node]) + n.y * (at_feet_[carried_v][i] - flow.v[node]);
    invariants_[i].*invariant =
        sign * gain * depth + (at_feet_[carried_bottom][i] - flow.zf[node] + depth) * celerity_[node];
  }
}

void ThompsonBoundaries::set_boundary_values() {
  BoundaryValues& boundary = state_.boundary;
  for (int i = 0; i < feet_.size(); ++i) {
    const int k = points_[i], node = mesh_.boundary.nbor[k];
    const auto [tangential, plus, minus] = invariants_[i];
    const double c = celerity_[node];
    boundary.ubor[k] = boundary.vbor[k] = 0.0;
    if (!(c * c > wet_depth * gravity_)) continue;
    const double depth = (plus + minus) / (2.0 * c);
    boundary.hbor[k] = std::max(depth, 0.0);
    if (!(depth > wet_depth)) continue;

    const Direction n = flow_or_slope_direction(node);
    const double divisor = std::max(depth, smallest_divisor), along = 0.5 * (plus - minus);
    boundary.ubor[k] = state_.flow.u[node] + (n.x * along + n.y * tangential) / divisor;
    boundary.vbor[k] = state_.flow.v[node] + (n.y * along - n.x * tangential) / divisor;
    for (std::size_t j = 0; j < state_.tracers.size(); ++j)
      state_.tracers[j].boundary.tbor[k] = tracer_invariants_[j][i] / divisor + state_.tracers[j].t[node];
  }
}

}  // namespace quirval::hydro
