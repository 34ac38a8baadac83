/*
 * Connects the sediment module to the flow's coupling interface. Construction reads the sediment's
 * settings and opens its files; initialise then reports through control which kinds of transport
 * are on, and advance runs a sediment step and returns in hydro_skip whether the flow is skipped.
 * Both calls pass pointers into the flow's state, gathered afresh each time.
 */
#include "run/coupled_sediment.h"

#include "sediment/setup/sediment_steering.h"

namespace quirval {
namespace {

sediment::SedimentModule point_dunaris(const hydro::FlowHooks& flow_hooks, sediment::SedimentHooks hooks,
                                       UnitCounter& units, TracingContext& tracing) {
  sediment::SedimentFiles files = sediment::empty_sediment_files();
  // The settings come first, because lecdon_dunaris works on the empty file table that open_files
  // then opens.
  sediment::SedimentSettings settings = sediment::lecdon_dunaris(files, sediment::Caller::flow_2d);
  open_files(files, &units);
  // These two hooks of the flow replace whatever the study set for the sediment; hooks was passed
  // by value, so the caller's copy is untouched.
  hooks.corrxy = flow_hooks.mesh.corrxy;
  hooks.to_file = flow_hooks.to_file;
  return {std::move(files), std::move(settings), std::move(hooks), tracing};
}

sediment::CoupledStep step_of(const hydro::FlowClock& clock, const hydro::SedimentCall& call, bool flow_frozen) {
  return {.step_counter = clock.step_counter,
          .number_of_steps = clock.number_of_steps,
          .flow_time = clock.flow_time,
          .time_step = call.time_step,
          .percou = call.percou,
          .bedload = call.bedload,
          .suspension = call.suspension,
          .graphic_period = call.graphic_period,
          .listing_period = call.listing_period,
          .flow_frozen = flow_frozen};
}

}  // namespace

CoupledSediment::CoupledSediment(const hydro::FlowModule& flow, sediment::SedimentHooks hooks, UnitCounter& units,
                                 TracingContext& tracing)
    : flow_(flow), module_(point_dunaris(flow.hooks, std::move(hooks), units, tracing)) {}

void CoupledSediment::initialise(hydro::FlowState& flow, const hydro::SedimentCall& call,
                                 hydro::SedimentControl& control) {
  module_.initialise(fields_of(flow), step_of(flow.clock, call, false));
  const sediment::SedimentSettings& settings = module_.settings();
  // Replacing the whole control also puts hydro_skip back to its default. With a constant flow and
  // 10 iterations inner_count is 10; without a constant flow it is 1.
  control = {.bedload_on = settings.bedload.charr,
             .suspension_on = settings.suspension.on,
             .hydro_frozen_mode = settings.coupling.constant_flow,
             .inner_count = settings.coupling.constant_flow ? settings.coupling.constant_flow_iterations : 1};
}

void CoupledSediment::advance(hydro::FlowState& flow, const hydro::SedimentCall& call,
                              hydro::SedimentControl& control) {
  // The old hydro_skip tells the module whether the flow was frozen for this step; it is read
  // before the new value overwrites it.
  control.hydro_skip = module_.step(fields_of(flow), step_of(flow.clock, call, control.hydro_skip));
}

sediment::FlowFields CoupledSediment::fields_of(hydro::FlowState& state) const {
  const hydro::FlowSettings& settings = flow_.settings;
  hydro::FlowFields& flow = state.flow;
  const hydro::WaterFluxes& fluxes = state.fluxes;
  const bool wave_equation = settings.propagation.solsys == LinearSystem::wave_equation;
  const bool waves = settings.coupling.with_waves();
  // Under the wave equation the convection velocities are udel and vdel. Null marks what is
  // absent: flodel unless flodel_done is set, and the wave fields in a run without waves. bed_u,
  // bed_v and bed_friction point to the same vectors as u, v and cf.
  return {.npoin = flow_.mesh.npoin,
          .npbound = flow_.mesh.npbound,
          .u = &flow.u,
          .v = &flow.v,
          .h = &flow.h,
          .hn = &flow.hn,
          .zf = &flow.zf,
          .cf = &state.friction.cf,
          .bed_friction = &state.friction.cf,
          .chestr = &state.friction.chestr,
          .friction_law = settings.friction.friction_law,
          .bed_u = &flow.u,
          .bed_v = &flow.v,
          .visc = &state.turbulence.visc,
          .flbor = &fluxes.flbor,
          .solsys = settings.propagation.solsys,
          .uconv = wave_equation ? &fluxes.udel : &flow.uconv,
          .vconv = wave_equation ? &fluxes.vdel : &flow.vconv,
          .dm1 = &fluxes.dm1,
          .zconv = &fluxes.zconv,
          .depth_upwinding = &fluxes.depth_upwinding,
          .holds_inflows = &fluxes.holds_inflows,
          .flodel = fluxes.flodel_done ? &fluxes.flodel : nullptr,
          .time_step = state.clock.flow_time_step,
          .dirmoy = waves ? &state.waves.dirmoy : nullptr,
          .hm0 = waves ? &state.waves.hm0 : nullptr,
          .tpr5 = waves ? &state.waves.tpr5 : nullptr};
}

}  // namespace quirval
