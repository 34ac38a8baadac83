#include <algorithm>

#include "frame/listing.h"
#include "frame/parallel.h"
#include "library/advection/edges/edge_advection.h"

namespace quirval {

template <int fields>
PositiveAdvection<fields>::PositiveAdvection(const FeMesh& mesh)
    : mesh_(mesh),
      sweeps_(mesh),
      flux_(mesh.nsegment),
      computed_flbor_(allvec("FLBOR", Discretisation::boundary_linear, mesh.disc_table)),
      boundary_flux_(allvec("FLBOR", Discretisation::linear, mesh.disc_table)),
      depth_(allvec("DEPTH", Discretisation::linear, mesh.disc_table)) {}

template <int fields>
double PositiveAdvection<fields>::cvtrvf_pos(const Fields& carried, const CarryingFlow& flow, const Vector& flux_depth,
                                             const EdgeAdvectionOptions& options) {
  segment_water_fluxes(flux_, flow, flux_depth, options.fluxes, mesh_);
  const Vector& flbor = boundary_water_fluxes(flow, flux_depth, mesh_, computed_flbor_);
  spread_boundary_values(boundary_flux_, flbor, mesh_);

  double created = -add_water(carried, flow);
  let_in(carried, flow);
  typename PositiveSweeps<fields>::Values values;
  for (int k = 0; k < fields; ++k) values[k] = carried[k].value;
  const int count = sweeps_.run(depth_, values, flux_, flow.unsv2d, flow.dt, options.sweeps);
  if (flow.supply.pluie != nullptr) created -= evaporate(carried, flow);
  let_out(carried, flow, flbor);

  for (const AdvectedField& field : carried) {
    const bool conservative = fields == 1 && options.conservative && field.implicit_source != nullptr;
    created += conservative ? apply_conservative_sources(field, flow) : apply_field_sources(field, flow, mesh_);
  }
  if (options.listed)
    say({.fr = "{} (SCHEMA 13 OU 14) : {I3} ITERATIONS", .en = "{} (SCHEME 13 OR 14): {I3} ITERATIONS"},
        fields == 1 ? "CVTRVF_POS" : "CVTRVF_POS_2", count);
  return created;
}

/// Starts from the old values, and mixes in the sources and the rain. The water that the sources bring mixes with the
/// point's, and the sinks of the point then take the mixture: they change no concentration.
template <int fields>
double PositiveAdvection<fields>::add_water(const Fields& carried, const CarryingFlow& flow) {
  std::copy_n(flow.hn.begin(), mesh_.npoin, depth_.begin());
  for (const AdvectedField& field : carried) std::copy_n(field.old_value.begin(), mesh_.npoin, field.value.begin());
  double withdrawn = 0.0;
  if (flow.supply.smh != nullptr)
    for (int i = 0; i < mesh_.npoin; ++i) {
      const double layer = flow.dt * flow.supply.source_rate(i, flow.unsv2d);
      const double entering = flow.dt * flow.supply.inflow_rate(i, flow.unsv2d);
      depth_[i] += entering;
      for (const AdvectedField& field : carried) field.value[i] += share_of(i, entering) * (*field.source_value)[i];
      const double taken = std::clamp(entering - layer, 0.0, std::max(depth_[i], 0.0));
      depth_[i] += layer - entering;
      for (const AdvectedField& field : carried)
        withdrawn += flow.v2dpar[i] * taken * field.value[i] * (mesh_.parallel ? mesh_.parallel->fac[i] : 1.0);
    }
  // Where a sink has taken more than the point held, or the flow left a negative depth, there is no water to mix the
  // fields into: what arrives there would otherwise be weighed against a negative content.
  for (int i = 0; i < mesh_.npoin; ++i) depth_[i] = std::max(depth_[i], 0.0);
  if (flow.supply.pluie != nullptr)
    for (int i = 0; i < mesh_.npoin; ++i) {
      const double layer = flow.dt * std::max(flow.supply.rain_rate(i), 0.0);
      depth_[i] += layer;
      // The rain's share of the water that the point now holds, however thin: a film that the rain alone has made is
      // rain.
      const double share = layer > 0.0 ? layer / depth_[i] : 0.0;
      for (const AdvectedField& field : carried) field.value[i] += share * (field.rain_value - field.value[i]);
    }
  return global_sum(withdrawn);
}

template <int fields>
void PositiveAdvection<fields>::let_in(const Fields& carried, const CarryingFlow& flow) {
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int i = mesh_.boundary.nbor[k];
    const double layer = -flow.dt * flow.unsv2d[i] * std::min(boundary_flux_[i], 0.0);
    depth_[i] += layer;
    for (const AdvectedField& field : carried)
      if (const std::optional<double> entering = entering_value(field, k, mesh_))
        field.value[i] += share_of(i, layer) * (*entering - field.value[i]);
  }
}

/// No more evaporates than the point holds, and the water that leaves takes none of the fields: a point keeps its
/// content in what stays. A film thinner than the floor of the shares cannot hold that content: it takes what the floor
/// allows, and the rest stays on the bed, out of the water, from where nothing brings it back. Returns the quantity
/// left on the beds.
template <int fields>
double PositiveAdvection<fields>::evaporate(const Fields& carried, const CarryingFlow& flow) {
  double left_on_bed = 0.0;
  for (int i = 0; i < mesh_.npoin; ++i) {
    // On a bank that the flow has dried the fields keep their values, where a depth taken below zero would multiply
    // them at every step.
    const double before = depth_[i];
    const double layer = std::min(-flow.dt * std::min(flow.supply.rain_rate(i), 0.0), std::max(before, 0.0));
    depth_[i] -= layer;
    for (const AdvectedField& field : carried) {
      const double content = before * field.value[i];
      field.value[i] += share_of(i, layer) * field.value[i];
      if (layer > 0.0 && depth_[i] < shares_floor)
        left_on_bed +=
            flow.v2dpar[i] * (content - depth_[i] * field.value[i]) * (mesh_.parallel ? mesh_.parallel->fac[i] : 1.0);
    }
  }
  return global_sum(left_on_bed);
}

template <int fields>
void PositiveAdvection<fields>::let_out(const Fields& carried, const CarryingFlow& flow, const Vector& flbor) {
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int i = mesh_.boundary.nbor[k];
    depth_[i] = std::max(depth_[i], 0.0);
    const double layer = std::clamp(flow.dt * flow.unsv2d[i] * boundary_flux_[i], 0.0, depth_[i]);
    depth_[i] -= layer;
    // Water that leaves takes the point's own value, even where a value is prescribed: the flow of the step may leave
    // where the velocity at its start came in. Taking the prescribed value instead would push what stays beyond
    // every value that came in.
    const bool leaving = boundary_flux_[i] > 0.0;
    // Beside an inlet's end, water crosses at a wall point too, with the inlet's value.
    for (const AdvectedField& field : carried) {
      const double crossing = leaving ? field.value[i] : entering_value(field, k, mesh_).value_or(field.old_value[i]);
      if (!field.flbtra.empty()) field.flbtra[k] = flbor[k] * crossing;
    }
  }
}

/// The content that the sweeps have left is spread over the flow's own depth.
template <int fields>
double PositiveAdvection<fields>::apply_conservative_sources(const AdvectedField& field,
                                                             const CarryingFlow& flow) const {
  double created = 0.0;
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double growth = flow.dt * (*field.implicit_source)[i];
    if (flow.h[i] == growth) continue;
    field.value[i] =
        (field.value[i] * depth_[i] + flow.dt * field.explicit_source[i] * flow.h[i]) / (flow.h[i] - growth);
    created += flow.v2dpar[i] * growth * field.value[i] * (mesh_.parallel ? mesh_.parallel->fac[i] : 1.0);
  }
  return global_sum(created);
}

template class PositiveAdvection<1>;
template class PositiveAdvection<2>;

}  // namespace quirval
