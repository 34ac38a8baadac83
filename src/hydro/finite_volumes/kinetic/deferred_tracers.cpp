/*
 * Carries tracers with water volumes summed over several flow steps instead of at each step. Once
 * the next fluxes are known, `testeur` tells whether the period can hold them too; if not,
 * `update` moves the tracers with what is booked and opens a new period before that step is
 * accumulated. The checks measure the summed volumes against the depths of the period's start.
 * Those volumes are shared by all tracers, while depth times tracer and the source gains are kept
 * for each.
 */
#include "hydro/finite_volumes/kinetic/deferred_tracers.h"

#include "frame/parallel.h"
#include "hydro/finite_volumes/boundary_states.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {
namespace {

/// The largest diagonal term of the Laplacian over the area of its cell, 1/m².
double largest_stiffness(const CellInterfaces& interfaces) {
  const FeMesh& mesh = interfaces.mesh;
  std::vector<double> diagonal(mesh.npoin, 0.0);
  for (int e = 0; e < mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) {
      const BasisGradients basis = basis_gradients(mesh, e);
      const PlaneVector gradient{basis.x[k], basis.y[k]};
      diagonal[mesh.ikle(e, k)] += mesh.surfac[e] * gradient.dot(gradient) / interfaces.area[mesh.ikle(e, k)];
    }
  parcom_nodes({diagonal}, InterfaceMode::sum, mesh);
  return std::ranges::max(diagonal);
}

template <class Action>
void for_each_source(const FlowState& state, Action action) {
  for (const auto* sources : {&state.forcing.point_sources, &state.forcing.structure_sources})
    for (const NodeSource& source : *sources)
      if (source.node >= 0) action(source);
}

// A positive volume runs from end 0 to end 1, so end 0 is then the cell that gives.
int upwind_end(double volume) { return volume >= 0.0 ? 0 : 1; }

}  // namespace

DeferredTracers::DeferredTracers(const FlowSettings& settings, const CellInterfaces& interfaces,
                                 const KineticFluxes& fluxes, const FlowState& state)
    : interfaces_(interfaces),
      fluxes_(fluxes),
      diffusivity_(settings.tracers.tracer_diffusion ? settings.tracers.tracer_diffusivity : 0.0),
      diffusion_rate_(diffusivity_ * largest_stiffness(interfaces)),
      hstok_(state.flow.h.begin(), state.flow.h.end()),
      fluxt_(interfaces.face_count()),
      fluhb_(interfaces.boundary.size()),
      withdrawn_(hstok_.size()),
      demand_(hstok_.size()),
      gain_(hstok_.size()),
      gradients_(interfaces),
      balancer_(interfaces),
      increments_(interfaces.face_count()) {
  for (const TracerFields& tracer : state.tracers) {
    Carried& carried = tracers_.emplace_back(Carried{.ht = hstok_, .smtr = std::vector(hstok_.size(), 0.0)});
    for (int i = 0; i < std::ssize(hstok_); ++i) carried.ht[i] *= tracer.t[i];
  }
}

void DeferredTracers::tracer_flux_reset(std::span<const double> h) {
  period_ = 0.0;
  std::ranges::copy(h, hstok_.begin());
  // The constructor leaves this copy empty, so a reset must come before the first second-order
  // check, which indexes it by face.
  hcstok_.assign(fluxes_.hc().begin(), fluxes_.hc().end());
  for (auto* sums : {&fluxt_, &fluhb_, &withdrawn_}) std::ranges::fill(*sums, 0.0);
  for (Carried& carried : tracers_) std::ranges::fill(carried.smtr, 0.0);
}

void DeferredTracers::tracer_flux_accumulate(const FluxBalance& balance, const FlowState& state) {
  const double dt = state.clock.flow_time_step;
  period_ += dt;
  for (std::size_t s = 0; s < fluxt_.size(); ++s) fluxt_[s] += dt * fluxes_.fluxte()[s];
  for (std::size_t k = 0; k < fluhb_.size(); ++k) fluhb_[k] += dt * balance.boundary_outflow[k];
  for_each_source(state, [&](const NodeSource& source) { tracer_sources_fv(source, state); });
  // `majtrac` adds to these totals, so they must start from zero; the figures of an update can be
  // read until the next step is booked.
  for (Carried& carried : tracers_) carried.exchange = {};
}

/// Water that is withdrawn has the value of its node.
void DeferredTracers::tracer_sources_fv(const NodeSource& source, const FlowState& state) {
  const double volume = state.clock.flow_time_step * source.discharge;
  withdrawn_[source.node] += std::max(-volume, 0.0);
  for (std::size_t k = 0; k < tracers_.size(); ++k) {
    const double brought = k < source.tracer_values.size() ? source.tracer_values[k] : 0.0;
    // A sink of 2 m³/s over 0.5 s gives a volume of -1, which adds 1 to `withdrawn_` and takes the
    // node's tracer value once from `smtr`. A source without a listed value brings 0.
    tracers_[k].smtr[source.node] += volume * (volume < 0.0 ? state.tracers[k].t[source.node] : brought);
  }
}

/// At first order a cell must hold all that leaves through its faces.
void DeferredTracers::add_face_demands(double dt) {
  for (std::size_t s = 0; s < fluxt_.size(); ++s) {
    // The net volume of the period counts, so reversals cancel: 3 m³ booked and -1 m³ to come ask
    // 2 m³ of the left cell.
    const double volume = fluxt_[s] + dt * fluxes_.fluxte()[s];
    demand_[interfaces_.face(s).node[upwind_end(volume)]] += std::abs(volume);
  }
  parcom_nodes({demand_}, InterfaceMode::sum, interfaces_.mesh);
}

/// At second order each face draws on its own part of the cell, and the cell counts as drained by the largest share
/// that one takes. False if a part runs empty.
bool DeferredTracers::add_face_shares(double dt) {
  bool holds = true;
  for (std::size_t s = 0; s < fluxt_.size(); ++s) {
    const double volume = fluxt_[s] + dt * fluxes_.fluxte()[s];
    const int end = upwind_end(volume), node = interfaces_.face(s).node[end];
    const double capacity = interfaces_.end_area(s, end) * hcstok_[s][end];
    if (std::abs(volume) > capacity)
      holds = false;
    else if (capacity > 0.0)
      demand_[node] = std::max(demand_[node], std::abs(volume) / capacity * (interfaces_.area[node] * hstok_[node]));
  }
  return holds;
}

bool DeferredTracers::testeur(const FluxBalance& next, double dt, const FlowState& state) {
  // Diffusion is applied in one step over the whole period, which bounds its length: at a rate of
  // 0.001 1/s it may not pass 500 s.
  bool holds = diffusion_rate_ * (period_ + dt) <= 0.5;
  std::ranges::fill(demand_, 0.0);
  if (fluxes_.second_order())
    holds = add_face_shares(dt) && holds;
  else
    add_face_demands(dt);
  for (std::size_t k = 0; k < fluhb_.size(); ++k)
    demand_[interfaces_.boundary[k].node] += std::max(fluhb_[k] + dt * next.boundary_outflow[k], 0.0);
  for_each_source(state, [&](const NodeSource& sink) { demand_[sink.node] += std::max(-dt * sink.discharge, 0.0); });
  for (int i = 0; holds && i < std::ssize(demand_); ++i)
    holds = demand_[i] + withdrawn_[i] <= interfaces_.area[i] * hstok_[i];
  // Every subdomain must reach this collective call, so a failed test above only clears `holds`
  // and does not return.
  return global_min(holds ? 1.0 : 0.0) > 0.0;
}

void DeferredTracers::update(FlowState& state) {
  for (std::size_t k = 0; k < tracers_.size(); ++k) majtrac(tracers_[k], state.tracers[k], state);
  tracer_flux_reset(state.flow.h);
}

void DeferredTracers::limit_increments(const Vector& zf) {
  for (int s = 0; s < std::ssize(increments_); ++s) {
    const bool deep = deep_enough(interfaces_.face(s), hstok_, zf, fluxes_.dsz()[s]);
    for (const int end : {0, 1}) increments_[s][end] = deep ? limit_carried(gradients_.slope(s, end)) : 0.0;
  }
  balancer_.balance_increments(increments_, hcstok_);
}

void DeferredTracers::majtrac(Carried& carried, TracerFields& tracer, const FlowState& state) {
  std::ranges::fill(gain_, 0.0);
  if (fluxes_.second_order())
    gradients_.compute(tracer.t);
  else if (diffusivity_ != 0.0)
    gradients_.compute_in_triangles(tracer.t);
  if (diffusivity_ != 0.0) gradients_.add_diffusion(gain_, hstok_, diffusivity_ * period_);
  if (fluxes_.second_order()) limit_increments(state.flow.zf);

  for (std::size_t s = 0; s < fluxt_.size(); ++s) {
    const auto node = interfaces_.face(s).node;
    const int end = upwind_end(fluxt_[s]);
    const double mass = fluxt_[s] * (tracer.t[node[end]] + increments_[s][end]);
    gain_[node[0]] -= mass;
    gain_[node[1]] += mass;
  }
  // Face and diffusion gains are summed over the subdomains here; boundary and source terms are
  // added after, so this sum leaves them out.
  parcom_nodes({gain_}, InterfaceMode::sum, interfaces_.mesh);

  for (int k = 0; k < std::ssize(fluhb_); ++k) {
    const int node = interfaces_.boundary[k].node;
    const bool leaves = fluhb_[k] >= 0.0;
    // Water that enters through the open half of a corner's cell carries the value of the boundary whose conditions
    // hold there, not that of the wall point.
    int prescribed = k;
    if (!leaves)
      if (const auto end = boundary_end(state, interfaces_.mesh.boundary, k)) prescribed = end->conditions_of;
    // Entering water has a negative volume: -4 m³ at a value of 10 makes the mass -40, and
    // subtracting it gives the cell 40.
    const double mass = fluhb_[k] * (leaves ? tracer.t[node] : tracer.boundary.tbor[prescribed]);
    (leaves ? carried.exchange.free : carried.exchange.prescribed) += mass;
    gain_[node] -= mass;
  }

  for (int i = 0; i < std::ssize(gain_); ++i) {
    // With `ht` 2, a gain of 3, sources of 1 and an area of 2, the new `ht` is 4, and a depth of 2
    // gives a value of 2. A dry cell shows 0 but keeps its `ht`, so its tracer is still there when
    // water returns.
    const double ht = carried.ht[i] + (gain_[i] + carried.smtr[i]) / interfaces_.area[i], h = state.flow.h[i];
    carried.ht[i] = ht <= 1e-15 ? 0.0 : ht;
    tracer.t[i] = h > dry_depth ? carried.ht[i] / h : 0.0;
    carried.exchange.source += carried.smtr[i];
  }
}

}  // namespace quirval::hydro
