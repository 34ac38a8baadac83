/*
 * Takes a computation from its initialisation, through its time steps, to the message or failure
 * that ends it. A calling program can have the whole run at once, or ask for the initialisation
 * and the steps apart. Each step sets the clock and calls the waves if due, then makes its passes
 * of the flow, calls the sediment and writes the results. The finite elements move the time on
 * before the flow is solved, the finite volumes after it, when their step length is known.
 */
#include "hydro/driver/flow_driver.h"

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/objects/vector_ops.h"
#include "library/results/step_header.h"

namespace quirval::hydro {

// Members such as settings_ and mesh_ are references into the module, bound by their initialisers
// in the class, so module_ must stay declared before them.
FlowDriver::FlowDriver(FlowModule& module, TracingContext& tracing, CoupledModules coupled, EstimationRun estimation)
    : module_(module), tracing_(tracing), coupled_(coupled), estimation_(std::move(estimation)) {}

void FlowDriver::quirval2d(DriverPass pass, const Caller& caller) {
  caller_ = caller;
  if (caller.listing) listing_printout_ = clock_.step_listed = *caller.listing;

  switch (pass) {
    case DriverPass::whole_run:
      initialise();
      if (clock_.number_of_steps > 0) run_time_loop();
      return;
    case DriverPass::initialisation:
      say({.fr = "INITIALISATION DE QUIRVAL2D POUR {}", .en = "INITIALISING QUIRVAL2D FOR {}"}, caller.code);
      initialise();
      say({.fr = "FIN D'INITIALISATION DE QUIRVAL2D", .en = "QUIRVAL2D INITIALISED"});
      return;
    case DriverPass::time_loop:
      if (!caller.is_groundwater() || !results_) plante();
      sediment_.bedload_on = sediment_.suspension_on = false;
      do {
        clock_.flow_time = caller.time;
        // Set again for every step, since begin_step and end_finite_volume_step can change the
        // count.
        clock_.number_of_steps = caller.steps;
        // The caller's step is also the new ceiling, so adapt_time_step can shorten it but not
        // exceed it.
        if (caller.time_step) clock_.flow_time_step = dt_max_ = *caller.time_step;
        advance_step();
      } while (!clock_.last_step() && !clock_.stopping);
      return say_why_stopped();
  }
  fail({.fr = "MAUVAIS ARGUMENT PASS : {}", .en = "WRONG ARGUMENT PASS: {}"}, pass);
}

void FlowDriver::run_time_loop() {
  while (!clock_.last_step() && !clock_.stopping) advance_step();
  say_why_stopped();
}

void FlowDriver::advance_step() {
  begin_step();
  const bool frozen = sediment_.hydro_frozen_mode && sediment_.hydro_skip;
  int passes = frozen ? 0 : sediment_.inner_count;
  // A second pass of the finite volumes would join the old depth to the new discharges, and advance the time again.
  if (settings_.uses_finite_volumes()) passes = std::min(passes, 1);
  for (int pass = 0; pass < passes; ++pass) {
    prepare_pass();
    solve_flow();
    transport_tracers();
    advance_turbulence();
    monitor();
  }
  // solve_flow moves the finite-volume clock itself, so a step without passes has to do it here,
  // or the time would stand still.
  if (passes < 1 && settings_.uses_finite_volumes()) end_finite_volume_step();
  // Set before the sediment exchange, which receives sediment_ and can clear the flag. If it does
  // not, the next step is frozen.
  if (sediment_.hydro_frozen_mode) sediment_.hydro_skip = true;
  if (coupled_.sediment != nullptr) exchange_with_sediment();
  write_results();
  state_.fluxes.flux_limits_done = false;
}

void FlowDriver::begin_step() {
  const TimeSettings& time = settings_.time;
  const OutputSettings& output = settings_.output;
  ++clock_.step_counter;
  flow_checked_ = false;
  if (settings_.structures.dyke_breaches) traced("BREACH", [&] { open_breaches(); });
  if (time.variable_time_step && !settings_.uses_finite_volumes()) adapt_time_step();
  if (waves_due()) exchange_with_waves();

  if (clock_.adjoint_mode)
    clock_.flow_time -= clock_.flow_time_step;
  else if (!settings_.uses_finite_volumes())
    clock_.flow_time += clock_.flow_time_step;

  // With a variable step the duration ends the run, so the last step stays a little ahead until then.
  if (time.variable_time_step && clock_.end_time > clock_.start_time)
    clock_.number_of_steps = clock_.step_counter + (clock_.flow_time > clock_.end_time ? 0 : 10);

  const int step = clock_.step_counter;
  // A period of 10 with a first listed step of 25 gives 30, 40 and so on. The last step is listed
  // as well.
  const bool periodic = step % output.listing_period == 0 && step >= output.first_listed_step;
  clock_.step_listed = listing_printout_ && (periodic || clock_.last_step());
  if (clock_.step_listed) step_header(step, clock_.flow_time);
  if (!caller_.is_groundwater() || caller_.new_step) keep_old_values(state_);
}

void FlowDriver::adapt_time_step() {
  if (courant_.empty()) courant_ = allvec("COURANT", Discretisation::linear, mesh_.disc_table);
  cflpsi(courant_, {flow_.u, flow_.v, clock_.flow_time_step, state_.masks.element_mask()}, Discretisation::linear,
         mesh_);
  const double courant_max = std::ranges::max(courant_);
  // The Courant number is proportional to the step. With 0.8 desired, a maximum of 1.6 halves the
  // step, while 0.1 asks for 8 times the step and gets 2. The floor of 1e-6 avoids a division by
  // zero in still water.
  const double ratio = std::clamp(settings_.time.desired_courant / std::max(courant_max, 1e-6), 0.5, 2.0);
  // The smallest over the processes, because the parts of a parallel mesh must advance by one
  // common step.
  clock_.flow_time_step = global_min(std::min(ratio * clock_.flow_time_step, dt_max_));
  // begin_step sets step_listed only later, so here it still tells whether the step before was
  // listed.
  if (clock_.step_listed)
    say({.fr = "    NOMBRE DE COURANT MAXIMUM :{G16.7}\n    PAS DE TEMPS              :{G16.7}",
         .en = "    MAXIMUM COURANT NUMBER: {G16.7}\n    TIME-STEP                 :{G16.7}"},
        courant_max, clock_.flow_time_step);
}

void FlowDriver::end_finite_volume_step() {
  const TimeSettings& time = settings_.time;
  clock_.flow_time += clock_.flow_time_step;
  // The kinetic schemes may take a shorter step than the fixed one given. Such a step does not use up one of the steps
  // that the duration asks for: the run goes on to its end time.
  const bool shortened = !time.variable_time_step && clock_.flow_time_step < (1.0 - 1e-9) * time.flow_time_step &&
                         clock_.flow_time < clock_.end_time;
  shortened_steps_ = shortened_steps_ || shortened;
  // For ten steps of 10 s over 100 s, a first step cut to 5 s raises the count to 11.
  if (shortened && time.duration > 0.0) ++clock_.number_of_steps;
  // The run goes on only while both steps and time remain. Otherwise the count is set to this
  // step, so that the loops see it as the last, and it is listed even if begin_step did not choose
  // it.
  if (!clock_.last_step() && clock_.flow_time < clock_.end_time) return;
  clock_.number_of_steps = clock_.step_counter;
  clock_.step_listed = true;
  step_header(clock_.step_counter, clock_.flow_time);
  if (shortened_steps_ && clock_.flow_time < clock_.end_time)
    say({.fr = "\nLE SCHEMA A RACCOURCI LE PAS DE TEMPS FIXE : LES {} PAS DEMANDES S'ARRETENT A {} S,\n"
               "AVANT LA FIN A {} S. DONNER LA DUREE DU CALCUL POUR L'ATTEINDRE.\n",
         .en = "\nTHE SCHEME SHORTENED THE FIXED TIME STEP: THE {} STEPS ASKED FOR END AT {} S,\n"
               "BEFORE THE END AT {} S. GIVE THE DURATION TO REACH IT.\n"},
        clock_.step_counter, clock_.flow_time, clock_.end_time);
}

void FlowDriver::say_why_stopped() const {
  switch (stop_reason_) {
    // A run that has left its limits has failed: its step is written, and the exit status says so.
    case StopReason::limit_values:
      fail({.fr = "\nVALEURS LIMITES DEPASSEES, ARRET DE QUIRVAL-2D\n",
            .en = "\nLIMIT VALUES TRESPASSED, QUIRVAL-2D IS STOPPED\n"});
    // The land dried, which a run without a treatment of tidal flats cannot follow: its depths are worthless.
    case StopReason::negative_depth: {
      const int point = negative_depth_.point;
      // A point outside the mesh is reported at 0, 0 instead of being used as an index. Points are
      // printed from 1, so index 0 appears as point 1.
      const bool known = point >= 0 && point < mesh_.x.size();
      fail({.fr = "\nLA HAUTEUR D'EAU VAUT {G16.7} M AU POINT {} (X = {F0.2}, Y = {F0.2}) AU TEMPS {G16.7} S :\n"
                  "LE DOMAINE SE DECOUVRE, CE QUE BANCS DECOUVRANTS = NON NE PERMET PAS.\n"
                  "DONNER BANCS DECOUVRANTS = OUI. ARRET DE QUIRVAL-2D\n",
            .en = "\nTHE WATER DEPTH IS {G16.7} M AT POINT {} (X = {F0.2}, Y = {F0.2}) AT TIME {G16.7} S:\n"
                  "THE DOMAIN DRIES, WHICH TIDAL FLATS = NO CANNOT FOLLOW.\n"
                  "SET TIDAL FLATS = YES. QUIRVAL-2D IS STOPPED\n"},
           negative_depth_.depth, point + 1, known ? mesh_.x[point] : 0.0, known ? mesh_.y[point] : 0.0,
           clock_.flow_time);
    }
    case StopReason::steady_state:
      return say({.fr = "\nETAT PERMANENT ATTEINT, ARRET DE QUIRVAL-2D\n",
                  .en = "\nSTEADY STATE REACHED, QUIRVAL-2D IS STOPPED\n"});
    case StopReason::user:
      if (lng() == Language::french) say("");
      step_header(clock_.step_counter, clock_.flow_time);
      return say({.fr = "QUIRVAL-2D ARRETE PAR L'UTILISATEUR\nAVEC SIGNAL 16\n",
                  .en = "\nQUIRVAL-2D CHECKPOINTED BY THE USER\nUSING SIGNAL 16\n"});
    case StopReason::none:
      if (listing_printout_) say({.fr = "\nFIN DE LA BOUCLE EN TEMPS\n\n\n\n", .en = "\nEND OF TIME LOOP\n\n\n\n"});
  }
}

// The fields are divided in place and multiplied back, so they hold map values only while `step`
// runs: at 60 degrees, where the cosine is 0.5, 1 m/s becomes 2 and then 1 again.
void FlowDriver::with_map_velocities(const std::function<void()>& step) {
  if (!mesh_.spherical) return step();
  for (Vector* component : {&flow_.uconv, &flow_.vconv})
    os<"X=Y/Z">({.x = *component, .y = *component, .z = mesh_.coslat});
  step();
  for (Vector* component : {&flow_.uconv, &flow_.vconv}) os<"X=XY">({.x = *component, .y = mesh_.coslat});
}

void FlowDriver::announce(const Text& stage) const {
  if (clock_.step_listed) stage_header(stage);
}

}  // namespace quirval::hydro
