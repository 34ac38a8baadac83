/*
 * Gives the wave driver spans over the flow's own arrays: velocities and depth go in, forcing and
 * wave fields come out, and this class copies no values. initialise creates the driver, so it must
 * precede advance.
 */
#include "run/coupled_waves.h"

namespace quirval {

CoupledWaves::CoupledWaves(const waves::WaveHooks& hooks, UnitCounter& units, TracingContext& tracing, int flow_points,
                           int coupling_period)
    : module_(waves::open_wave_module(hooks, &units)),
      tracing_(tracing),
      flow_points_(flow_points),
      coupling_period_(coupling_period) {}

void CoupledWaves::initialise(hydro::FlowState& flow) {
  // emplace destroys the previous driver, if any, before building the new one.
  driver_.emplace(module_, tracing_, input_from(flow), output_to(flow));
}

void CoupledWaves::advance(hydro::FlowState& flow) { driver_->advance(input_from(flow), output_to(flow)); }

void CoupledWaves::close() {
  // Without a call of initialise there is no driver to report on, but the module's files still
  // need closing.
  if (driver_) driver_->report_unfinished();
  close_files(module_.files);
}

/// Empty for a field that the flow does not use.
std::span<double> CoupledWaves::at_vertices(Vector& field) const {
  // The field may hold more points than vertices; only the leading ones go to the waves.
  return field.empty() ? std::span<double>() : field.column(0).first(flow_points_);
}

waves::FlowInput CoupledWaves::input_from(hydro::FlowState& state) const {
  return {.u = at_vertices(state.flow.u),
          .v = at_vertices(state.flow.v),
          .h = at_vertices(state.flow.h),
          .flow_time = state.clock.flow_time,
          .flow_time_step = state.clock.flow_time_step,
          .coupling_period = coupling_period_};
}

/// The flow keeps its own wind.
waves::WaveOutput CoupledWaves::output_to(hydro::FlowState& state) const {
  return {.fxwave = at_vertices(state.forcing.fxwave),
          .fywave = at_vertices(state.forcing.fywave),
          .dirmoy = at_vertices(state.waves.dirmoy),
          .hm0 = at_vertices(state.waves.hm0),
          .tpr5 = at_vertices(state.waves.tpr5)};
}

}  // namespace quirval
