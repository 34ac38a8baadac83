// What is measured after each pass, and what is written after each step.
#include "frame/config.h"
#include "frame/stop.h"
#include "hydro/driver/flow_driver.h"
#include "hydro/monitoring/stop_tests.h"
#include "library/objects/vector_ops.h"
#include "library/results/validation.h"

namespace quirval::hydro {

void FlowDriver::monitor() {
  if (sections_) sections_->flusec_quirval2d(state_, clock_.flow_time_step);

  sum_boundary_discharges(state_.fluxes, state_.boundary, mesh_.boundary);
  if (prescribed_ && settings_.propagation.propagation_step) prescribed_->check_outflows();
  if (water_balance_) {
    const WaterBudget& budget = water_balance_->bilan(state_);
    if (clock_.step_listed) print_step_balance(budget, state_);
    if (clock_.step_listed && clock_.last_step()) print_final_balance(budget);
    if (finite_volume_balance_) finite_volume_balance_->bilant1();
  }
  move_particles();
  if (!clock_.adjoint_mode) run_stop_tests();  // a sweep that ended early would give only part of the gradient
}

void FlowDriver::move_particles() {
  if (drogues_) {
    announce({.fr = "     DERIVE DE FLOTTEUR(S)", .en = "       DRIFT OF DROGUE(S)"});
    const ParticleClock when{clock_.step_counter, clock_.flow_time, clock_.number_of_steps};
    const TurbulenceFields& turbulence = state_.turbulence;
    const DrogueFlow flow{flow_.uconv,    flow_.vconv, clock_.flow_time_step, &turbulence.visc, &turbulence.ak,
                          &turbulence.ep, &flow_.h};
    with_map_velocities([&] {
      traced("FLOT", [&] { module_.hooks.particles.flot(drogues_->floats(), when); });
      traced("DERIVE", [&] { drogues_->derive(flow, when); });
    });
  }
  if (drifts_) {
    announce({.fr = "   DERIVE(S) LAGRANGIENNE(S)", .en = "      LAGRANGIAN DRIFT(S)"});
    // On a sphere the drifts move through the Mercator plane, as the floats and the characteristics do.
    with_map_velocities([&] { drifts_->derlag(flow_.uconv, flow_.vconv, clock_.flow_time_step, clock_.step_counter); });
    ov<"X=Y">({.x = results_->derived(OutputRow::drift_x), .y = drifts_->drift_x()});
    ov<"X=Y">({.x = results_->derived(OutputRow::drift_y), .y = drifts_->drift_y()});
  }
}

void FlowDriver::run_stop_tests() {
  const MonitoringSettings& monitoring = settings_.monitoring;
  const bool trespassed = monitoring.limit_control && limit_values_check(state_, monitoring.limit_values, mesh_);
  const bool steady = monitoring.steady_stop && steady_state_test(state_, monitoring.steady_tolerances);
  stop_reason_ = step_stop_check() ? StopReason::user : StopReason::none;
  if (steady) stop_reason_ = StopReason::steady_state;
  if (trespassed) stop_reason_ = StopReason::limit_values;
  // Without a treatment of tidal flats the finite elements take the depth below zero where the land dries.
  if (!settings_.flats.tidal_flats && !settings_.uses_finite_volumes())
    if (const std::optional<NegativeDepth> negative = negative_depth_check(flow_.h)) {
      stop_reason_ = StopReason::negative_depth;
      negative_depth_ = *negative;
    }
  clock_.stopping = stop_reason_ != StopReason::none;
}

/// The step that ends a run is written and listed whatever the periods. An estimation keeps its records evenly spaced.
OutputSchedule FlowDriver::output_schedule() const {
  const OutputSettings& output = settings_.output;
  const bool forced = clock_.stopping || (clock_.last_step() && !settings_.estimation.wanted());
  return {.graphic_period = forced ? 1 : output.graphic_period,
          .listing_period = forced ? 1 : output.listing_period,
          .first_graphic_step = output.first_graphic_step,
          .first_listed_step = output.first_listed_step};
}

void FlowDriver::write_results() {
  const OutputSchedule schedule = output_schedule();
  const int step = clock_.step_counter;
  // At every step: a field that has blown up would otherwise go on to spoil the others, and the steps not written.
  // The finite volumes check the depth and velocities as they write them; the sediment may change them after.
  const bool written_points =
      flow_.h.size() == mesh_.npoin && flow_.u.size() == mesh_.npoin && flow_.v.size() == mesh_.npoin;
  check_finite(state_, flow_checked_ && written_points && coupled_.sediment == nullptr);

  if (caller_.is_groundwater()) {
    source_terms_->groundwater().groundwater_store_depth(flow_.h);
  } else if (!clock_.adjoint_mode) {
    results_->preres_quirval2d(schedule);
    ixor_desimp(files_[FlowFile::q2dres], clock_.flow_time, step, results_->variables(), schedule);
  }

  if (delwaq_) traced("QVL4DEL", [&] { delwaq_->qvl4del(); });

  traced("UTIMP_QUIRVAL2D", [&] { module_.hooks.utimp_quirval2d(state_, mesh_); });
  if (settings_.output.validation)
    traced("IXOR_VALIDA", [&] {
      ixor_valida({flow_module_name, files_[FlowFile::q2dref], files_[FlowFile::q2dres], results_->variables_to_read(),
                   clock_.number_of_steps},
                  results_->variables(), step);
    });
}

}  // namespace quirval::hydro
