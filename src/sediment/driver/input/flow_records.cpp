/*
 * Replays a stored flow as the driving flow of the sediment. The constructor surveys the file,
 * loads the starting record straight into the state, and then redirects the main rows to side
 * vectors. After that, `start_cycle` rewinds, `read_next` reads the record at the end of a step
 * and turns it into increments, and `advance` adds these once per sub-iteration. `advance` must
 * therefore run as many times as the count given to `read_next` for the flow to arrive at the
 * record.
 */
#include "sediment/driver/input/flow_records.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "library/objects/vector_ops.h"
#include "sediment/driver/input/water_fields.h"

namespace quirval::sediment {
namespace {

using Row = OutputRows;

constexpr Text file_too_short = {.fr = "FICHIER HYDRODYNAMIQUE PAS ASSEZ LONG",
                                 .en = "THE HYDRODYNAMIC FILE IS NOT LONG ENOUGH"};

/// The integer part of a number of records, which may be absurdly large.
int whole_records(double count) { return static_cast<int>(std::min(count, 1e9)); }

}  // namespace

// A steady flow is held to one cycle and one sub-iteration whatever the settings ask. For an
// unsteady flow, the time step and the steps per cycle are provisional: `survey_file` replaces
// them with those of the file.
CyclePlan plan_cycles(const StandAloneSettings& settings) {
  return {.time_step = settings.time_step,
          .cycle_total = settings.steady_flow ? 1 : settings.cycle_count,
          .steps_per_cycle = settings.step_count,
          .subiteration_count = settings.steady_flow ? 1 : settings.subiteration_count};
}

FlowRecords::FlowRecords(const SedimentSettings& settings, SedimentFiles& files, SedimentState& state, CyclePlan& plan)
    : settings_(settings),
      file_(files[SedimentFile::dnrhyd]),
      state_(state),
      wanted_(flow_rows(settings, files)),
      del_qu_(state.water.qu),
      del_qv_(state.water.qv),
      del_z_(state.water.z),
      del_uw_(state.waves.uw),
      record_bottom_(state.zf),
      record_fields_(output_fields(settings, state)) {
  // The survey comes first because it finds `start_record_`, which `read_start` uses.
  survey_file(plan);
  read_start();
  // Redirected only after the starting record has reached the state. From here on the file's
  // bottom goes to `record_bottom_`, so a later record cannot overwrite the bed that the sediment
  // has moved. Rows not redirected, such as the depth and the velocities, keep their destination.
  record_fields_[Row::qu] = &del_qu_;
  record_fields_[Row::qv] = &del_qv_;
  record_fields_[Row::z] = &del_z_;
  record_fields_[Row::zf] = &record_bottom_;
  // `read_start` decides whether `uw` is given, so this test must follow it. `read_next` and
  // `advance` make the same test.
  if (is_given(state.waves.uw)) record_fields_[Row::uw] = &del_uw_;
}

void FlowRecords::survey_file(CyclePlan& plan) {
  const StandAloneSettings& run = settings_.stand_alone;
  settings_.trace("IXOR_SUITE");
  say("APPEL DE IXOR_SUITE");
  // The empty list of requests fetches no field: this call serves to learn the last step and, for
  // an unsteady flow, the time step.
  const StepRead last = ixor_suite(
      file_, {}, {.npoin = state_.zf.size(), .last_step = true, .listing = true, .with_time_step = !run.steady_flow});
  settings_.trace("SORTIE DE IXOR_SUITE");
  say("LECTURE FICHIER HYDRODYNAMIQUE:");
  // Steps count from 0, so a last step of 20 means 21 records.
  record_count_ = last.step + 1;
  if (run.steady_flow) return;

  const double dt = plan.time_step = last.time_step;
  // Written as a negation so that a time step that is not a number is refused too.
  if (!(dt > 0.0))
    fail({.fr = "LES TEMPS DU FICHIER HYDRODYNAMIQUE NE SONT PAS CROISSANTS",
          .en = "THE TIMES OF THE HYDRODYNAMIC FILE DO NOT INCREASE"});
  // A cycle of 3600 s with records 600 s apart gives 6 steps. One of 44700 s gives 74.5, hence 75
  // steps and a warning that 45000 s will be computed.
  plan.steps_per_cycle = whole_records(std::round(run.cycle_length / dt + 0.1));
  if (std::abs(plan.steps_per_cycle * dt - run.cycle_length) > 1e-3)
    say({.fr = "\nATTENTION : LA PERIODE DE CALCUL NE CORRESPOND PAS A UN MULTIPLE DE LA PERIODE DE SORTIE "
               "HYDRODYNAMIQUE.\nLE CALCUL S'EFFECTUERA DONC SUR {G16.7}SECONDES",
         .en = "\nCAUTION : THE PERIOD OF COMPUTATION IS NOT A MULTIPLE\nOF THE HYDRODYNAMIC FILE PRINTOUT PERIOD.\n"
               "THE LENGTH OF COMPUTATION WILL THEREFORE BE{G16.7}\nSECONDS"},
        plan.steps_per_cycle * dt);
  // The 0.1 keeps a quotient that falls just under a whole number from losing a record: 1200 s
  // over 600 s gives 2. A negative start time counts back from the end: with last step 20 and a
  // cycle of 6 steps, 7 is taken off and the start is record 13.
  start_record_ = run.start_time >= 0.0 ? whole_records(run.start_time / dt + 0.1)
                                        : last.step - whole_records(run.cycle_length / dt + 1.1);
  if (start_record_ < 0 || start_record_ >= record_count_) fail(file_too_short);
}

void FlowRecords::read_start() {
  settings_.trace("IXOR_SUITE");
  const StepRead read = read_rows(file_, settings_, record_fields_, wanted_,
                                  {.npoin = state_.zf.size(),
                                   .step = start_record_,
                                   .last_step = settings_.stand_alone.steady_flow,
                                   .listing = true});
  // The row of `uw` is wanted when wave effects are on and no separate wave file is named, so this
  // block is passed over otherwise.
  if (WaveFields& waves = state_.waves; wanted_[Row::uw]) {
    mark_found_waves(waves, read.found);
    if (read.found[Row::uw]) {
      mark_as_given(waves.uw);
      say("\nWAVE RESULTS IN :{}\n\nBOTTOM VELOCITY FOUND; THESE WILL BE USED DIRECTLY\n", file_.file_path);
    } else if (is_given(waves.hw) && is_given(waves.tw)) {
      say("\nWAVE RESULTS IN :{}\n\nWAVE HEIGHT AND PERIOD FOUND; BOTTOM VELOCITY\nWILL BE COMPUTED IN CALCUW\n",
          file_.file_path);
    }
  }
  settings_.trace("END_IXOR_SUITE\nRESCUE_DUNARIS");
  // Comes after the marking, so fields that are merely filled with a default here are not marked
  // as given.
  rescue_dunaris(state_, settings_, wanted_, read.found);
  settings_.trace("END_RESCUE_DUNARIS");
}

// Rewinds the record number but leaves the flow in the state as it is. As `read_next` takes
// differences from the present flow, the first step of a new cycle leads from there to the cycle's
// first record. A start at 13 with 6 steps needs record 19, so at least 20 records.
void FlowRecords::start_cycle(const CyclePlan& plan) {
  record_ = start_record_;
  if (!settings_.stand_alone.steady_flow && start_record_ + plan.steps_per_cycle >= record_count_) fail(file_too_short);
}

void FlowRecords::read_next(int subiteration_count) {
  const bool listing = state_.clock.listing_step;
  if (listing) say("DEFINITION INITIALE DES VITESSES");
  const StepRead read = read_rows(file_, settings_, record_fields_, wanted_,
                                  {.npoin = state_.zf.size(),
                                   .step = ++record_,
                                   .last_step = settings_.stand_alone.steady_flow,
                                   .listing = listing});
  settings_.trace("RESCUE_DUNARIS_NOTPERMA");
  // Must precede the spreading: it needs the vectors to hold the values of the record itself, not
  // increments.
  rescue_dunaris_notperma(read.found);
  settings_.trace("END_RESCUE_DUNARIS_NOTPERMA");

  // A present value of 2.0 and a record of 2.6 over 3 sub-iterations leave 0.2 in the target. The
  // count must not be zero.
  const auto spread = [share = 1.0 / subiteration_count](Vector& target, const Vector& present) {
    os<"X=C(Y-Z)">({.x = target, .y = target, .z = present, .c = share});
  };
  spread(del_qu_, state_.water.qu);
  spread(del_qv_, state_.water.qv);
  spread(del_z_, state_.water.z);
  if (is_given(state_.waves.uw)) spread(del_uw_, state_.waves.uw);
  // The read and the rescue may have put the record's own depth in `hn`, so the flow is fitted to
  // the bottom again before the step uses it.
  fit_flow_to_bottom(state_, settings_);
}

void FlowRecords::rescue_dunaris_notperma(const RowFlags& found) {
  WaterFields& water = state_.water;
  // The order matters. The surface is completed first, from depth and bottom, so the depth can
  // then be derived from it; the discharges come last because they need the depth. A depth of 3
  // over a bottom at -2 gives a surface at 1. Unlike `rescue_dunaris`, this has no fallback to a
  // zero bottom.
  if (!found[Row::z]) {
    if (!found[Row::h] || !found[Row::zf]) fail("UNABLE TO BUILD FREE SURFACE");
    os<"X=Y+Z">({.x = del_z_, .y = water.hn, .z = record_bottom_});
  }
  if (!found[Row::h]) {
    if (!found[Row::zf]) fail("MISSING BOTTOM OR WATER DEPTH");
    os<"X=Y-Z">({.x = water.hn, .y = del_z_, .z = record_bottom_});
  }

  const bool listing = state_.clock.listing_step;
  const auto rebuild = [&](Vector& discharge, const Vector& velocity, bool has_velocity, char axis, const Text& lack) {
    if (has_velocity) {
      if (listing)
        say({.fr = "DEBIT /{} CALCULE AVEC LA VITESSE ET LA HAUTEUR",
             .en = "DISCHARGE /{} COMPUTED WITH DEPTH AND VELOCITY"},
            axis);
      os<"X=YZ">({.x = discharge, .y = velocity, .z = water.hn});
    } else {
      if (listing) say(lack);
      discharge.fill(0.0);
    }
  };
  if (!found[Row::qu])
    rebuild(del_qu_, water.u2d, found[Row::u], 'X',
            {.fr = "CALCUL PRECEDENT SANS LA VITESSE U: ON PREND ZERO",
             .en = "PREVIOUS COMPUTATION WITHOUT VELOCITY U: U IS               EQUAL TO ZERO"});
  if (!found[Row::qv])
    rebuild(del_qv_, water.v2d, found[Row::v], 'Y',
            {.fr = "CALCUL PRECEDENT SANS LA VITESSE V: ON PREND ZERO",
             .en = "PREVIOUS COMPUTATION WITHOUT VELOCITY V:               FIXED TO ZERO"});
  // Uses the discharges of the record, as they are not yet increments.
  if (!found[Row::q]) os<"X=N(Y,Z)">({.x = water.q, .y = del_qu_, .z = del_qv_});
  rescue_waves(state_.waves, settings_, wanted_, found);
}

void FlowRecords::advance() {
  // A steady flow stays at the values already loaded, even if increments were computed.
  if (settings_.stand_alone.steady_flow) return;
  os<"X=X+Y">({.x = state_.water.qu, .y = del_qu_});
  os<"X=X+Y">({.x = state_.water.qv, .y = del_qv_});
  os<"X=X+Y">({.x = state_.water.z, .y = del_z_});
  if (is_given(state_.waves.uw)) os<"X=X+Y">({.x = state_.waves.uw, .y = del_uw_});
  // Follows the additions, since the depth depends on the new surface.
  fit_flow_to_bottom(state_, settings_);
}

}  // namespace quirval::sediment
