/*
 * Advances the tracers one at a time with the water of the current flow step, and keeps a balance
 * for each. The boundary kinds are stored once in the flow state, and the advance hands them to
 * the shared step object together with the fields of one tracer and a description of the carrying
 * flow. The boundary fluxes of the tracer live in a single buffer that the balance reads
 * afterwards. So the balance of a tracer must be taken before the next tracer is advanced.
 */
#include "hydro/tracers/flow_tracers.h"

namespace quirval::hydro {
namespace {

TracerOptions tracer_options(const FlowSettings& settings) {
  const VariableScheme& scheme = settings.schemes.tracers;
  // With this scheme for the depth, the depth weight handed to the tracer is 0 whatever
  // implicitation the propagation uses; otherwise the two are equal.
  const bool explicit_depth = settings.schemes.depth.advection_type == AdvectionScheme::conservative_psi;
  return {.elm = scheme.elm,
          .advection = scheme.advect_variable,
          .scheme = scheme.advection_type,
          .supg_option = scheme.supg_option,
          .fv_dirichlet = settings.tracers.fv_dirichlet,
          .max_iterations = settings.schemes.max_positive_depth_iterations,
          .diffusion = settings.tracers.tracer_diffusion,
          .diffusion_option = settings.tracers.tracer_diffusion_option,
          .tidal_flats = settings.flats.option,
          .theta = settings.tracers.tracer_implicitation,
          .lumping = settings.propagation.depth_mass_lumping,
          .depth_weight = explicit_depth ? 0.0 : settings.propagation.depth_implicitation,
          .start_from_old = false,
          .solver = settings.tracers.solver};
}

}  // namespace

void classify_tracer_boundaries(FlowState& state, const FlowSettings& settings, const FeMesh& mesh) {
  // These are indices along the boundary, not mesh points. A negative number in `numliq` belongs
  // to no liquid boundary and is sifted out before `is_thompson` is asked.
  std::vector<int> thompson_points;
  for (int k = 0; k < mesh.npbound; ++k)
    if (const int number = state.boundary.numliq[k]; number >= 0 && settings.boundaries.is_thompson(number))
      thompson_points.push_back(k);
  const BoundaryFlow flow{state.flow.u, state.flow.v, state.masks.element_mask(), thompson_points};
  // Each pass works on the same `tracer_conditions` but on the boundary values of its own tracer,
  // so the loop cannot be cut to the first tracer.
  for (TracerFields& tracer : state.tracers)
    diffin(state.tracer_conditions, tracer.boundary, tracer.tn, flow, settings.schemes.tracers.advection_type, mesh);
}

FlowTracers::FlowTracers(const FlowSettings& settings, const FeMesh& mesh, FlowState& state, SolverWorkspace& workspace)
    : settings_(settings), state_(state), step_(tracer_options(settings), mesh, workspace), flbtra_(mesh.npbound) {
  // The tracer is counted over the whole area of each point, as the water is: counted over the unmasked triangles
  // alone, its quantity would change each time the masks do, and the balance would show a loss that is none.
  for (const Tracer& tracer : settings.tracers.list)
    balances_.emplace_back(TracerBalanceSetup{.name = tracer.name,
                                              .lumping = settings.propagation.depth_mass_lumping,
                                              .numliq = state.boundary.numliq,
                                              .liquid_boundary_count = state.boundary.liquid_boundary_count},
                           settings.schemes.tracers.elm, mesh);
}

// `tracer` indexes the state's fields, the settings' list and the balances alike, so the three
// must keep the same order.
void FlowTracers::advance(int tracer) {
  TracerFields& fields = state_.tracers[tracer];
  const bool listed = state_.clock.step_listed;
  // The returned mass is added to what the field already holds, and `balance` passes on that
  // running sum. Calling this twice in one step would count the sources twice.
  fields.source_mass += step_.cvdftr({.value = fields.t,
                                      .old_value = fields.tn,
                                      .advected = fields.ttild,
                                      .explicit_source = fields.texp,
                                      .boundary = fields.boundary,
                                      .conditions = state_.tracer_conditions,
                                      .diffusivity = state_.visct,
                                      .zf = state_.flow.zf,
                                      .flbtra = flbtra_,
                                      .implicit_source = fields.implicit_source ? &fields.timp : nullptr,
                                      .source_value = &fields.tscexp,
                                      .rain_value = settings_.tracers.list[tracer].rain_value,
                                      .listed = listed,
                                      .solver_info = listed && settings_.output.solver_info},
                                     carrying_flow());
}

// Picks the velocity that agrees with the continuity equation the depth was solved with. A tracer
// carried by another velocity would gain or lose mass even where its value is uniform. Optional
// parts are passed as null pointers when they are switched off. Those pointers lead into the
// state, so the result describes the flow at the moment of use and is built anew for each advance.
CarryingFlow FlowTracers::carrying_flow() const {
  const FlowFields& flow = state_.flow;
  const WaterFluxes& fluxes = state_.fluxes;
  const ForcingFields& forcing = state_.forcing;
  // Beside an inflow the coupled system's continuity takes a flux of its own, which the depth's treatment takes too.
  const bool wave_equation = settings_.propagation.solsys == LinearSystem::wave_equation || fluxes.holds_inflows;
  // `udel` and `vdel` go together with `dm1` and `zconv`: the four are chosen by the same flag and
  // must change together. `flodel` needs that flag and also the mark that it has been filled in
  // this state; without the mark a stale array could be taken for the present discharges.
  return {.h = flow.h,
          .hn = flow.hn,
          .u = wave_equation ? fluxes.udel : flow.uconv,
          .v = wave_equation ? fluxes.vdel : flow.vconv,
          .dt = state_.clock.flow_time_step,
          .v2dpar = state_.masses.v2dpar,
          .unsv2d = state_.masses.unsv2d,
          .flbor = &fluxes.flbor,
          .dm1 = wave_equation ? &fluxes.dm1 : nullptr,
          .zconv = wave_equation ? &fluxes.zconv : nullptr,
          .flodel = wave_equation && fluxes.flodel_done ? &fluxes.flodel : nullptr,
          .flulim = fluxes.flux_limits_done ? &fluxes.flulim : nullptr,
          .depth_upwinding = fluxes.depth_upwinding,
          .reach = fluxes.reach_of(),
          .supply = {.smh = forcing.point_sources_on ? &forcing.smh : nullptr,
                     .source_option = settings_.schemes.source_option,
                     .pluie = settings_.forcing.rain ? &forcing.pluie : nullptr,
                     .withdrawn = forcing.point_sources_on ? &forcing.withdrawn : nullptr},
          .maskel = state_.masks.element_mask(),
          .maskpt = state_.masks.point_mask()};
}

// The rain volume is cut at zero before it is multiplied by the tracer value: −2 m³ at a value of
// 5 counts as 0, not −10, since water that leaves this way takes no tracer with it.
void FlowTracers::balance(int tracer) {
  const FlowClock& clock = state_.clock;
  balances_[tracer].bilant(
      {.value = state_.tracers[tracer].t,
       .h = state_.flow.h,
       .flbtra = flbtra_,
       .dt = clock.flow_time_step,
       .source_mass = state_.tracers[tracer].source_mass,
       .rain_mass = std::max(state_.fluxes.rain_volume, 0.0) * settings_.tracers.list[tracer].rain_value,
       .step = clock.step_counter,
       .last = clock.last_step(),
       .listed = clock.step_listed});
}

}  // namespace quirval::hydro
