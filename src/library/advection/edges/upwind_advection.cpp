#include <algorithm>
#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/advection/edges/edge_advection.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

constexpr int too_many_substeps = 200;

[[noreturn]] void refuse_substeps() {
  fail({.fr = "CVTRVF : {I6} SOUS-ITERATIONS DEMANDEES POUR LE\n         SCHEMA VF. DIMINUER LE PAS DE TEMPS",
        .en = "CVTRVF: {I6} SUB-ITERATIONS REQUIRED FOR THE\n         VF SCHEME. DECREASE THE TIME-STEP"},
       too_many_substeps);
}

/// No sub-step can be taken: water leaves a point that holds none. Shorter steps would not help.
[[noreturn]] void refuse_dry_outflow(int point, const FeMesh& mesh) {
  fail({.fr = "CVTRVF : DE L'EAU SORT DU POINT {} (X = {F0.2}, Y = {F0.2}), QUI N'EN A PAS.\n"
              "         LES SCHEMAS 3, 4 ET 5 DU TYPE D'ADVECTION NE PASSENT PAS\n"
              "         SUR LA TERRE QUI DECOUVRE : CHOISIR 13 OU 14",
        .en = "CVTRVF: WATER LEAVES POINT {} (X = {F0.2}, Y = {F0.2}), WHICH HOLDS NONE.\n"
              "        THE SCHEMES 3, 4 AND 5 OF THE TYPE OF ADVECTION CANNOT\n"
              "        CROSS LAND THAT DRIES: CHOOSE 13 OR 14"},
       point + 1, mesh.x[point], mesh.y[point]);
}

/// Adds the flux of the field through the boundary over a `share` of the step.
void count_boundary_flux(const AdvectedField& field, const Vector& values, const Vector& flbor, double share,
                         const FeMesh& mesh) {
  if (field.flbtra.empty()) return;
  for (int k = 0; k < mesh.npbound; ++k) {
    // Water that leaves takes the point's own value, even where a value is prescribed: the flow of the step may leave
    // where the velocity at its start came in. Beside an inlet's end, water crosses at a wall point too, and enters
    // with the inlet's value.
    const double own = values[mesh.boundary.nbor[k]];
    const double crossing = flbor[k] < 0.0 ? entering_value(field, k, mesh).value_or(own) : own;
    field.flbtra[k] += share * flbor[k] * crossing;
  }
}

}  // namespace

double apply_field_sources(const AdvectedField& field, const CarryingFlow& flow, const FeMesh& mesh) {
  for (int i = 0; i < mesh.npoin; ++i) field.value[i] += flow.dt * field.explicit_source[i];
  if (field.implicit_source == nullptr) return 0.0;
  double created = 0.0;
  for (int i = 0; i < mesh.npoin; ++i) {
    const double before = field.value[i];
    field.value[i] /= 1.0 - flow.dt * (*field.implicit_source)[i] / std::max(flow.h[i], 1e-15);
    created += flow.v2dpar[i] * flow.h[i] * (field.value[i] - before) * (mesh.parallel ? mesh.parallel->fac[i] : 1.0);
  }
  return global_sum(created);
}

UpwindAdvection::UpwindAdvection(const FeMesh& mesh)
    : mesh_(mesh),
      computed_flbor_(allvec("FLBOR", Discretisation::boundary_linear, mesh.disc_table)),
      flux_(mesh.nsegment) {
  for (Vector* field :
       {&boundary_flux_, &sums_, &net_inflow_, &inflow_, &smooth_h_, &smooth_hn_, &depth_, &fv_depth_, &start_})
    *field = zero_vector("CVTRVF", Discretisation::linear, mesh.disc_table);
}

double UpwindAdvection::cvtrvf(const AdvectedField& field, const CarryingFlow& flow, const Vector& flux_depth,
                               const EdgeAdvectionOptions& options) {
  smooth(smooth_h_, flow.h, flow, options.lumping);
  smooth(smooth_hn_, flow.hn, flow, options.lumping);
  const Vector& flbor = boundary_water_fluxes(flow, flux_depth, mesh_, computed_flbor_);
  spread_boundary_values(boundary_flux_, flbor, mesh_);
  if (flow.maskpt != nullptr) ov<"X=XY">({.x = boundary_flux_, .y = *flow.maskpt});
  element_water_fluxes(element_fluxes_, flow, flux_depth, mesh_);
  std::ranges::fill(field.flbtra, 0.0);
  ov<"X=Y">({.x = start_, .y = field.old_value});
  ov<"X=Y">({.x = depth_, .y = smooth_hn_});
  if (options.conservative) find_net_inflow(flow, options.fluxes);

  int count = 0;
  double withdrawn = 0.0;
  for (double time_left = flow.dt; time_left > 0.0;) {
    if (++count == 1 || options.fluxes == EdgeFluxOption::limited) find_segment_fluxes(flow, options.fluxes);
    const double dt = global_min(vf_stable_step(flow, time_left, options.fluxes == EdgeFluxOption::limited));
    if (!(dt > 0.0) && binding_point_ >= 0 && !(depth_[binding_point_] > 0.0))
      refuse_dry_outflow(binding_point_, mesh_);
    if (count >= too_many_substeps || !(dt > 0.0)) refuse_substeps();
    time_left -= dt;

    if (options.conservative) vf_depth_update(flow, dt);
    for (int i = 0; i < mesh_.npoin; ++i) {
      const bool masked = flow.maskpt != nullptr && (*flow.maskpt)[i] < 0.5;
      depth_[i] = smooth_h_[i] - (masked ? 0.0 : time_left / flow.dt * (smooth_h_[i] - smooth_hn_[i]));
    }
    withdrawn += tvf(field, flow, dt, options.conservative);
    count_boundary_flux(field, start_, flbor, dt / flow.dt, mesh_);
    ov<"X=Y">({.x = start_, .y = field.value});
  }
  if (options.listed)
    say({.fr = "CVTRVF (IXOR) : {I6} SOUS-ITERATIONS", .en = "CVTRVF (IXOR): {I6} SUB-ITERATIONS"}, count);
  return apply_field_sources(field, flow, mesh_) - global_sum(withdrawn);
}

/// The depth as the partly lumped continuity equation sees it.
void UpwindAdvection::smooth(Vector& smoothed, const Vector& depth, const CarryingFlow& flow, double lumping) const {
  if (std::abs(1.0 - lumping) <= 1e-8) return ov<"X=Y">({.x = smoothed, .y = depth});
  vector(smoothed, '=', "MASVEC", Discretisation::linear, {.xmul = 1.0 - lumping, .f = depth, .maskel = flow.maskel},
         mesh_);
  parcom(smoothed, InterfaceMode::sum, mesh_);
  for (int i = 0; i < mesh_.npoin; ++i) smoothed[i] = smoothed[i] * flow.unsv2d[i] + lumping * depth[i];
}

void UpwindAdvection::find_segment_fluxes(const CarryingFlow& flow, EdgeFluxOption option) {
  flux_ef_vf(flux_, element_fluxes_, mesh_, true, option, &start_);
  const IntVector& ends = mesh_.segments.gloseg;
  if (flow.maskpt != nullptr)
    for (int s = 0; s < mesh_.nsegment; ++s) flux_[s] *= (*flow.maskpt)[ends(s, 0)] * (*flow.maskpt)[ends(s, 1)];
  whole_flux_ = flux_;
  parcom2_seg({whole_flux_}, InterfaceMode::sum, mesh_);
}

/// No point loses more water than it holds. The limited fluxes do not carry the water, so what enters a point need not
/// be what leaves it: each inflow draws the point's value towards the one that it brings, and the point keeps within
/// them only while the water that enters over the sub-step does not exceed what the point holds at either end of it.
double UpwindAdvection::vf_stable_step(const CarryingFlow& flow, double time_left, bool limited) {
  sums_.fill(0.0);
  if (limited) inflow_.fill(0.0);
  for (int s = 0; s < mesh_.nsegment; ++s) {
    const bool forward = whole_flux_[s] > 0.0;
    sums_[mesh_.segments.gloseg(s, forward ? 0 : 1)] += forward ? flux_[s] : -flux_[s];
    if (limited) inflow_[mesh_.segments.gloseg(s, forward ? 1 : 0)] += forward ? flux_[s] : -flux_[s];
  }
  parcom(sums_, InterfaceMode::sum, mesh_);
  if (limited) parcom(inflow_, InterfaceMode::sum, mesh_);

  double dt = time_left;
  binding_point_ = -1;
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double supply = (flow.supply.source_rate(i, flow.unsv2d) + flow.supply.rain_rate(i)) * flow.v2dpar[i];
    const double outflow = sums_[i] + std::max(boundary_flux_[i], 0.0) - std::min(supply, 0.0);
    if (outflow > 1e-20 && flow.v2dpar[i] * depth_[i] / outflow < dt) {
      dt = flow.v2dpar[i] * depth_[i] / outflow;
      binding_point_ = i;
    }
    // The water that enters is mixed in explicitly: within a sub-step it brings at most what the point holds, which
    // keeps the point between its value and the values that enter. The sources' water is all of what they bring,
    // however much a sink of the same point takes.
    const double sources = flow.supply.inflow_rate(i, flow.unsv2d) * flow.v2dpar[i];
    const double rain = std::max(flow.supply.rain_rate(i), 0.0) * flow.v2dpar[i];
    const double inflow = limited ? inflow_[i] + std::max(-boundary_flux_[i], 0.0) + sources + rain : sources;
    const double held = flow.v2dpar[i] * std::min(depth_[i], smooth_h_[i]);
    if (inflow > 1e-20 && held > 0.0 && held / inflow < dt) dt = held / inflow;
  }
  return dt;
}

/// Limited fluxes do not carry the water: they vanish where the field is uniform. Those of the N scheme do, and they
/// move as much of the field in each triangle.
void UpwindAdvection::find_net_inflow(const CarryingFlow& flow, EdgeFluxOption option) {
  find_segment_fluxes(flow, option == EdgeFluxOption::limited ? EdgeFluxOption::to_dominant : option);
  net_inflow_.fill(0.0);
  for (int s = 0; s < mesh_.nsegment; ++s) {
    net_inflow_[mesh_.segments.gloseg(s, 0)] -= flux_[s];
    net_inflow_[mesh_.segments.gloseg(s, 1)] += flux_[s];
  }
  parcom(net_inflow_, InterfaceMode::sum, mesh_);
  ov<"X=X-Y">({.x = net_inflow_, .y = boundary_flux_});
}

void UpwindAdvection::vf_depth_update(const CarryingFlow& flow, double dt) {
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double supply = flow.supply.source_rate(i, flow.unsv2d) + flow.supply.rain_rate(i);
    fv_depth_[i] = depth_[i] + dt * (supply + flow.unsv2d[i] * net_inflow_[i]);
    if (flow.maskpt != nullptr && fv_depth_[i] < 0.0) fv_depth_[i] = std::max(0.01, depth_[i]);
  }
}

/// Every inflow draws the value of its point towards the value that it brings. The sinks take each point's water at
/// its value at the start of the sub-step, and change no concentration.
double UpwindAdvection::tvf(const AdvectedField& field, const CarryingFlow& flow, double dt, bool conservative) {
  sums_.fill(0.0);
  for (int s = 0; s < mesh_.nsegment; ++s) {
    if (whole_flux_[s] == 0.0) continue;
    const int first = mesh_.segments.gloseg(s, 0), second = mesh_.segments.gloseg(s, 1);
    sums_[whole_flux_[s] > 0.0 ? second : first] += flux_[s] * (start_[first] - start_[second]);
  }
  parcom(sums_, InterfaceMode::sum, mesh_);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const int point = mesh_.boundary.nbor[k];
    // Only the water that enters draws the point towards the value that it brings, at a prescribed point and at the
    // wall point beside an inlet's end that the inlet's water crosses into. What leaves changes no concentration.
    if (boundary_flux_[point] >= 0.0) continue;
    if (const std::optional<double> entering = entering_value(field, k, mesh_))
      sums_[point] -= boundary_flux_[point] * (*entering - start_[point]);
  }

  double withdrawn = 0.0;
  for (int i = 0; i < mesh_.npoin; ++i) {
    const double rain = flow.supply.rain_rate(i);
    double gain = flow.unsv2d[i] * sums_[i] + rain * ((rain > 0.0 ? field.rain_value : 0.0) - start_[i]);
    if (flow.supply.smh != nullptr) {
      gain += flow.supply.inflow_rate(i, flow.unsv2d) * ((*field.source_value)[i] + field.old_value[i] - start_[i]);
      const double taken = flow.supply.inflow_rate(i, flow.unsv2d) - flow.supply.source_rate(i, flow.unsv2d);
      withdrawn += dt * flow.v2dpar[i] * taken * start_[i] * (mesh_.parallel ? mesh_.parallel->fac[i] : 1.0);
    }
    const double rescaling = conservative ? std::max(fv_depth_[i], 1e-8) / std::max(depth_[i], 1e-8) : 1.0;
    field.value[i] = start_[i] * rescaling + (depth_[i] > 0.0 ? dt * gain / depth_[i] : 0.0);
  }
  return withdrawn;
}

}  // namespace quirval
