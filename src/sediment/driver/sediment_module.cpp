// The time step, coupled and alone.
#include "sediment/driver/sediment_module.h"

#include <algorithm>
#include <limits>

#include "frame/stop.h"
#include "library/mesh/bed/dry_masks.h"
#include "library/mesh/element_tables.h"
#include "library/objects/finite_values.h"
#include "library/objects/vector_ops.h"
#include "sediment/driver/input/water_fields.h"

namespace quirval::sediment {
namespace {

/// The last step of this kind of call. Of the two calls in one flow step, the one that writes no results never gets it.
int validation_step(const CoupledStep& call) {
  // With 10 steps and a graphic period of 20 the result is 11, a step that the run does not reach,
  // so no comparison takes place.
  if (call.number_of_steps < call.graphic_period) return call.number_of_steps + 1;
  // Integer division rounds down to a multiple of percou: 10 steps in calls of 3 give 9. percou
  // must not be zero.
  return call.number_of_steps / call.percou * call.percou;
}

int step_total(const CyclePlan& plan) {
  // The product is formed in 64 bits: 100000 cycles of 50000 steps make 5000000000, which would
  // overflow an int before the test could catch it.
  const long long total = 1LL * plan.cycle_total * plan.steps_per_cycle;
  if (total > std::numeric_limits<int>::max())
    fail({.fr = "DUNARIS : TROP DE PAS DE TEMPS : {}", .en = "DUNARIS: TOO MANY TIME STEPS: {}"}, total);
  return static_cast<int>(total);
}

}  // namespace

// Runs one coupled step as a single sub-iteration. The flow's fields are copied in, the sediment
// moves, the result is checked, and just then is the bottom handed back through the pointer in
// flow_.
bool SedimentModule::step(const FlowFields& flow, const CoupledStep& call) {
  SedimentClock& clock = state_.clock;
  flow_ = flow;
  clock.number_of_steps = call.number_of_steps;
  clock.percou = call.percou;
  clock.time = call.flow_time;
  clock.bedload_due = call.bedload;
  clock.suspension_due = call.suspension;
  schedule_ = {.graphic_period = call.graphic_period, .listing_period = call.listing_period};
  enter_time_loop();

  // Must be read before begin_step overwrites the step number.
  const bool first_call = clock.step == 0;  // the initial state is step 0; the flow counts its steps from 1
  // The factor stretches the time over which the bed evolves: a call that covers 6 s with a factor
  // of 10 gives a dt of 60 s, while the clock's time remains that of the flow.
  begin_step(call.step_counter, call.time_step * settings_.coupling.coupled_step_factor);
  if (!settings_.stand_alone.steady_flow || first_call)
    traced("CONDIM_DUNARIS", "END_CONDIM_DUNARIS", [&] { hooks_.condim_dunaris(state_, settings_, mesh_); });
  // Comes after the hook, so the flow's velocities, depth and bottom replace whatever the hook
  // wrote to those fields.
  take_flow(state_, flow_, settings_);
  mask_dry_elements();
  begin_subiteration(0);
  move_sediment();
  // The finite checks come before refuse_runaway_bed, because a NaN would not trip its comparison.
  refuse_non_finite(state_.zf, state_.zf.name, clock.step);
  for (const Vector& concentration : state_.cs) refuse_non_finite(concentration, concentration.name, clock.step);
  refuse_runaway_bed(state_.evolution.e, state_.water.hn, clock.step, clock.time, mesh_);
  // Without a test object the answer is false, and the flow is computed again.
  const bool frozen =
      constant_flow_test_ && constant_flow_test_->keeps_frozen(call.flow_frozen, state_.evolution.e, state_.water.hn);
  report_balances();
  std::ranges::copy(state_.zf, flow_.zf->begin());
  end_step(validation_step(call));

  settings_.trace("END_TIME_LOOP");
  if (settings_.coupling.dredging && clock.step == clock.number_of_steps) grundlox_coupling(DredgingCall::end);
  return frozen;
}

// Runs three nested loops: cycles, steps and sub-iterations. The flow is renewed once per step,
// whereas time, sediment, depth and balances advance with each sub-iteration.
void SedimentModule::run_stand_alone() {
  SedimentClock& clock = state_.clock;
  set_up_mesh();
  plan_ = plan_cycles(settings_.stand_alone);
  if (files_.is_named(SedimentFile::dnrhyd)) flow_records_.emplace(settings_, files_, state_, plan_);
  const PreviousComputation previous = read_stored_fields();
  // Replaces the whole clock, and so must precede start. A time step of 60 s with 3 sub-iterations
  // gives 20 s for each.
  clock = {.number_of_steps = step_total(plan_),
           .time = previous.time,
           .dt = plan_.time_step,
           .subiteration_dt = plan_.time_step / plan_.subiteration_count,
           .bedload_due = settings_.bedload.charr,
           .suspension_due = settings_.suspension.on};
  start(previous);
  enter_time_loop();

  for (int cycle = 0; cycle < plan_.cycle_total; ++cycle) {
    if (flow_records_) flow_records_->start_cycle(plan_);
    for (int step_in_cycle = 0; step_in_cycle < plan_.steps_per_cycle; ++step_in_cycle) {
      begin_step(clock.step + 1, plan_.time_step);
      update_stand_alone_flow();
      mask_dry_elements();
      for (int subiteration = 0; subiteration < plan_.subiteration_count; ++subiteration) {
        // Time advances first, so the boundary values set in begin_subiteration belong to the end
        // of the sub-iteration.
        clock.time += clock.subiteration_dt;
        begin_subiteration(subiteration);
        move_sediment();
        follow_bed(cycle + 1);
        report_balances();
        if (flow_records_) flow_records_->advance();
      }
      end_step(clock.number_of_steps);
    }
  }
  settings_.trace("END_TIME_LOOP");
  if (settings_.coupling.dredging) grundlox_coupling(DredgingCall::end);
}

void SedimentModule::enter_time_loop() const {
  settings_.trace("TIME_LOOP");
  if (state_.clock.number_of_steps == 0)
    fail({.fr = "ARRET DANS DUNARIS, NOMBRE D'ITERATIONS\nDEMANDE NUL",
          .en = "STOP IN DUNARIS, NUMBER OF ITERATIONS EQ.0"});
}

void SedimentModule::begin_step(int step, double dt) {
  SedimentClock& clock = state_.clock;
  clock.step = step;
  clock.dt = dt;
  clock.subiteration_dt = dt / plan_.subiteration_count;
  clock.listing_step = schedule_.lists(step);
  // The period must not be zero, since it is a divisor.
  clock.profile_output_step = step % settings_.sorting.profile_output_period == 0;
}

void SedimentModule::update_stand_alone_flow() {
  // After the first step a steady flow is neither read nor set by the hook again. It keeps its
  // discharges and free surface, and just the depth and the velocities follow the bed.
  if (settings_.stand_alone.steady_flow && state_.clock.step > 1) {
    fit_flow_to_bottom(state_, settings_);
    return;
  }
  traced("CONDIM_DUNARIS", "END_CONDIM_DUNARIS", [&] { hooks_.condim_dunaris(state_, settings_, mesh_); });
  if (flow_records_) flow_records_->read_next(plan_.subiteration_count);
}

void SedimentModule::mask_dry_elements() {
  if (!settings_.masking()) return;
  DryMasks& masks = state_.masks;
  // Starts from unmasked elements at each call, so that those flooded again come back into the
  // computation.
  masks.maskel.fill(1.0);
  // A coupled run tests the flow's own depth: with tidal flats, take_flow has raised dry points of
  // water.hn to the threshold, and they would no longer look dry. The point masks are then derived
  // from the element masks.
  mask_by_threshold(masks.maskel, settings_.flow_coupled() ? *flow_.h : state_.water.hn,
                    settings_.physics.depth_threshold, mesh_);
  maskto(masks.maskpt, masks.ifamas, masks.maskel, mesh_);
}

/// Without a flow module the discharges and the free surface stay as they are, which holds only while the bed has moved
/// little.
void SedimentModule::follow_bed(int cycle_number) {
  // The free surface is held, so a deposit of 0.1 takes 0.1 off the depth. The velocities must be
  // recomputed afterwards, as the same discharges now pass through another depth.
  if (!settings_.bed.static_bed) os<"X=X-Y">({.x = state_.water.hn, .y = state_.evolution.e});
  velocities_from_discharges(state_.water, settings_);
  traced("ARRET", "END_ARRET", [&] {
    if (!reports_excessive_evolution(state_, settings_, cycle_number)) return;
    // A default schedule takes the place of the run's own for this record, which has to be written
    // before plante ends the run.
    results_->write(state_.clock.step, OutputSchedule{});
    plante();
  });
}

void SedimentModule::end_step(int validation_step) {
  if (state_.clock.listing_step) print_extreme_evolutions(state_, settings_, mesh_);
  // The record is written before validation, which compares the last one.
  results_->write(state_.clock.step, schedule_);
  if (settings_.output.validation) results_->validate(validation_step);
}

}  // namespace quirval::sediment
