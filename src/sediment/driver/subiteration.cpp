// One sub-iteration: the stress on the bed, the processes that move it, and their balances.
#include "library/objects/vector_ops.h"
#include "library/results/step_header.h"
#include "sediment/bed/graded_bed.h"
#include "sediment/bed/slide.h"
#include "sediment/bedload/shear_stress.h"
#include "sediment/driver/input/water_fields.h"
#include "sediment/driver/sediment_module.h"
#include "sediment/setup/initial_bed.h"
#include "sediment/suspension/mud/consolidation.h"

namespace quirval::sediment {
namespace {

/// A process that was not due adds what it carried last.
void sum_discharges(SedimentState& state) {
  SolidDischarge& total = state.transport;
  // The loop adds class by class, so the totals must start from zero.
  total.x.fill(0.0);
  total.y.fill(0.0);
  for (std::size_t grain = 0; grain < state.qscl.size(); ++grain) {
    const SolidDischarge& on_bed = state.bedload.of_class[grain];
    const SolidDischarge& suspended = state.suspension.of_class[grain];
    for (int point = 0; point < total.x.size(); ++point) {
      const double x = on_bed.x[point] + suspended.x[point], y = on_bed.y[point] + suspended.y[point];
      // The components are added before the norm is taken: bedload of (3, 0) and suspension of (0,
      // 4) give 5, not 7. The total norm likewise comes from the summed components, so opposite
      // directions cancel.
      state.qscl[grain][point] = std::sqrt(x * x + y * y);
      total.x[point] += x;
      total.y[point] += y;
    }
  }
  os<"X=N(Y,Z)">({.x = total.norm, .y = total.x, .z = total.y});
}

/// Counts the evolution of one process and, if it `moves_bottom`, applies it.
void add_evolution(SedimentState& state, const Vector& evolution, bool moves_bottom) {
  // Counted even when the bottom stays, so a static bed still reports the evolution it would have
  // had.
  os<"X=X+Y">({.x = state.evolution.e, .y = evolution});
  if (moves_bottom) os<"X=X+Y">({.x = state.zf, .y = evolution});
}

}  // namespace

// Prepares what the processes need, in order: boundary values for the present time, mean
// diameters, then the stress. The layers may have changed in the previous sub-iteration, so the
// diameters are renewed before the state goes to tob_dunaris.
void SedimentModule::begin_subiteration(int subiteration) {
  SedimentClock& clock = state_.clock;
  if (clock.listing_step && subiteration == 0) step_header(clock.step, clock.time);
  // Sub-iterations count from 0: with 4 of them the flag is set at number 3, and on listing steps
  // alone.
  clock.last_subiteration = clock.listing_step && subiteration == plan_.subiteration_count - 1;
  hooks_.before_conlit_hook(state_, settings_, mesh_);
  traced("CONLIT", "END CONLIT", [&] { boundary_forcing_->conlit(state_.boundary, state_.layers, clock.time); });
  if (settings_.graded_bed()) mean_diameters(state_.layers, settings_);
  update_shear_stress();
}

void SedimentModule::update_shear_stress() {
  WaterFields& water = state_.water;
  os<"X=N(Y,Z)">({.x = water.unorm, .y = water.u2d, .z = water.v2d});
  // An orbital velocity that was given is kept. Otherwise it is derived from the waves and the
  // present depth, which changes as the bed moves.
  if (settings_.wave_effects && !is_given(state_.waves.uw)) calcuw(state_.waves, water.hn, settings_.physics.gravity);
  tob_dunaris(state_, settings_, flow_);
}

void SedimentModule::move_sediment() {
  // Cleared here so that e covers one sub-iteration. Each process then adds its share, and esomt
  // takes the sum at the end: 0.02 from bedload and -0.005 from suspension add 0.015 to the total.
  // Adding to esomt earlier would miss the slide and the consolidation.
  state_.evolution.e.fill(0.0);
  if (state_.clock.bedload_due) move_bedload();
  if (state_.clock.suspension_due) move_suspension();
  traced("QS_RESULT", "END_QS_RESULT", [&] { sum_discharges(state_); });
  if (settings_.bed.sediment_slide) slide();
  if (settings_.mud.consolidation) consolidate();
  os<"X=X+Y">({.x = state_.evolution.esomt, .y = state_.evolution.e});
}

void SedimentModule::move_bedload() {
  traced("BEDLOAD_MAIN", "END_BEDLOAD_MAIN", [&] { bedload_->bedload_main(state_, flow_); });
  add_evolution(state_, state_.bedload.evolution, !settings_.bed.static_bed);
  // Follows add_evolution, so that the layers are updated against the bottom that has just moved.
  update_layers(state_.bedload.class_evolution, "LAYER AFTER BEDLOAD");
}

// Runs after bedload and therefore starts from the bottom and the layers which that process left.
void SedimentModule::move_suspension() {
  traced("SUSPENSION_MAIN", "END_SUSPENSION_MAIN", [&] { suspension_->suspension_main(flow_); });
  add_evolution(state_, state_.suspension.evolution, !settings_.bed.static_bed);
  update_layers(state_.suspension.class_evolution, "LAYER AFTER SUSPENSION");
}

void SedimentModule::slide() {
  if (state_.clock.listing_step)
    stage_header({.fr = "     GLISSEMENT DU SEDIMENT     ", .en = "         SEDIMENT SLIDE         "});
  traced("APPEL DE MAXSLOPE", "RETOUR DE MAXSLOPE", [&] { maxslope(state_, settings_.bed.friction_angle, mesh_); });
  // The slide moves the bottom whatever static_bed says, unlike the other processes.
  add_evolution(state_, state_.evolution.slide, true);
  update_layers(state_.evolution.zfcl_ms, "LAYER AFTER SLIDE");
}

void SedimentModule::consolidate() {
  const SedimentClock& clock = state_.clock;
  if (clock.listing_step) {
    if (!clock.bedload_due && !clock.suspension_due && !settings_.bed.sediment_slide)
      step_header(clock.step, clock.time);
    stage_header({.fr = "      TASSEMENT DU SEDIMENT     ", .en = "          CONSOLIDATION         "});
  }
  // Must run before add_evolution, which takes the settlement field from the state.
  traced("APPEL DE TASSEMENT", "RETOUR DE TASSEMENT", [&] { tassement(state_, settings_); });
  add_evolution(state_, state_.evolution.settlement, !settings_.bed.static_bed);
}

void SedimentModule::update_layers(const PerClass& evolution, std::string_view trace) {
  // A bed that is not graded has no classes to redistribute: the erodible thickness is renewed
  // from the state, and the class evolution and the trace text go unused.
  if (!settings_.graded_bed()) {
    set_erodible_thickness(state_);
    return;
  }
  traced(trace, "END_LAYER", [&] {
    // sorting_ must have been filled if this option is on, since it is used here without a test.
    if (settings_.sorting.on)
      sorting_->cvsp_layer_update(evolution, state_);
    else
      layer(evolution, state_, settings_.bed);
  });
}

// Reads the state after move_sediment and before the next sub-iteration clears evolution.e. Each
// balance is skipped if its object was not created.
void SedimentModule::report_balances() {
  if (bed_balance_)
    traced("BILAN_DUNARIS", "END_BILAN_DUNARIS", [&] { bed_balance_->bilan_dunaris(state_, settings_); });
  if (section_fluxes_)
    traced("FLUSEC_DUNARIS", "END_FLUSEC_DUNARIS", [&] { section_fluxes_->flusec_dunaris(state_, settings_, mesh_); });
}

}  // namespace quirval::sediment
