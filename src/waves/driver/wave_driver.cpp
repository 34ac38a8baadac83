/*
 * Advances the waves by one call of the flow at a time. `advance` checks the coupling, sets the
 * wave clock to the flow's time, then makes wave steps in which boundary spectra, propagation and
 * sources change `state_.spectrum` in turn, and ends by filling the fields that the flow wants.
 * The step number is derived from the clock, and decides when diffraction starts, when results are
 * written and when the run is finished. Sea state and results are taken from `absolute_`, which
 * has to be renewed by `transf` once the spectrum has changed; the forces come from
 * `state_.spectrum` itself.
 */
#include "waves/driver/wave_driver.h"

#include <cmath>
#include <limits>

#include "frame/numerics/constants.h"
#include "frame/stop.h"
#include "library/objects/finite_values.h"
#include "library/results/output.h"
#include "library/results/validation.h"
#include "waves/output/global_spectrum.h"
#include "waves/physics/dispersion.h"
#include "waves/physics/doppler.h"

namespace quirval::waves {
namespace {

/// The number of wave steps in a duration, s, to the nearest.
int steps_in(double duration, double wave_time_step) {
  const double count = std::round(duration / wave_time_step);
  // Written as a negation so that a NaN, as from 0 / 0, fails too. The cast below is undefined for
  // a value that an int cannot hold.
  if (!(std::abs(count) < std::numeric_limits<int>::max()))
    fail({.fr = "ODK : TROP DE PAS DE {} S DANS {} S", .en = "ODK: TOO MANY STEPS OF {} S IN {} S"}, wave_time_step,
         duration);
  return static_cast<int>(count);
}

// An empty span means that the field is not wanted. Otherwise it must be at least as long as
// `field`, since the copy does not look at its size.
void give(const Vector& field, std::span<double> wanted) {
  if (!wanted.empty()) std::ranges::copy(field, wanted.begin());
}

}  // namespace

void WaveDriver::advance(const FlowInput& flow, const WaveOutput& output) {
  check_coupling(flow);
  if (covered_by_last_step(flow.flow_time)) return;
  // The clock starts again from the flow's time, so rounding errors in the sums of wave steps do
  // not build up from call to call.
  state_.wave_time = flow.flow_time;
  last_call_time_ = flow.flow_time;
  const double until_next_call = flow.coupling_period * flow.flow_time_step;
  // With a coupling period of 3, a flow step of 4 s and a wave step of 2 s, 12 s are covered by 6
  // steps. With a wave step of 60 s and 20 s between calls the count rounds to 0, and the maximum
  // turns it into one step that reaches past the next two calls.
  const int steps = std::max(steps_in(until_next_call, settings_.wave_time_step), 1);
  for (int k = 0; k < steps; ++k) {
    begin_step();
    // The flow's fields are the same during the whole call, so the medium is renewed in the first
    // step only. This comes after `begin_step`, so the forcing is asked for at the end time of
    // that step.
    if (k == 0) follow_flow(flow);
    if (settings_.diffraction.wanted()) diffract();
    if (settings_.propagation) propagate();
    if (settings_.sources.source_terms) integrate_sources();
    // Comes before the outputs, so that a spectrum with a NaN or an infinity is met here and not
    // in the results.
    refuse_non_finite(state_.spectrum.values(), "F", wave_step_number_, state_.spectrum.npoin());
    if (output_due()) {
      step("TRANSF", [&] { transf(state_.spectrum, state_.grid, state_.medium, absolute_); });
      write_outputs(absolute_);
    }
  }

  covered_until_ = state_.wave_time;
  // The step number has not changed since the last pass of the loop. If output was due there,
  // `absolute_` is already up to date and the transformation is not repeated.
  if (!output_due()) transf(state_.spectrum, state_.grid, state_.medium, absolute_);
  give_forces(output);
  give_sea_state(absolute_, output);
  finish_if_due();
}

/// A wave step longer than the time between two calls reaches past the calls that follow it, which leave the waves
/// and their forces as they are.
bool WaveDriver::covered_by_last_step(double flow_time) const {
  // The margin, a millionth of a wave step, absorbs rounding in the flow's time. After a step of
  // 60 s from a call at 0 s, calls at 20 s and 40 s are covered, while one at 60 s makes steps
  // again. As long as `covered_until_` is minus infinity, no call is covered.
  const double margin = 1e-6 * settings_.wave_time_step;
  return flow_time > last_call_time_ + margin && flow_time < covered_until_ - margin;
}

void WaveDriver::check_coupling(const FlowInput& flow) const {
  if (settings_.forcing.current_present() || settings_.forcing.current_input_flag) {
    say_framed({.fr = " ATTENTION : COUPLAGE QUIRVAL-ONDRAKE :\n AUCUN FICHIER DE COURANT/MAREE NE DOIT\n"
                      " ETRE UTILISE EN ENTREE.\n           ARRET DU PROGRAMME",
                .en = " ATTENTION : COUPLING QUIRVAL-ONDRAKE :\n CURRENT/WATER LEVEL FILE CANNOT BE\n"
                      " USED AS INPUT FILE.\n         END OF THE COMPUTATION"});
    plante();
  }
  const auto [shorter, longer] = std::minmax(settings_.wave_time_step, flow.flow_time_step);
  // The longer step is divided by the shorter, so either may be the multiple: 0.5 s and 2 s give 4
  // and pass, 2 s and 3 s give 1.5 and stop the run. A step of zero gives an infinite or NaN
  // ratio, which the negated test refuses as well.
  if (const double ratio = longer / shorter; !(std::abs(std::round(ratio) - ratio) <= 1e-6)) {
    say_framed({.fr = " ATTENTION : COUPLAGE QUIRVAL-ONDRAKE :\n LES DEUX PAS DE TEMPS UTILISES NE SONT\n"
                      " PAS UN MULTIPLE DE L'AUTRE.\n           ARRET DU PROGRAMME",
                .en = " ATTENTION : COUPLING QUIRVAL-ONDRAKE :\n THE CHOSEN TIME STEPS ARE NOT MULTIPLE\n"
                      " OF EACH OTHER.\n         END OF THE COMPUTATION"});
    plante();
  }
  // Each call covers the flow's steps up to the next one: so too must the wave steps.
  const double until_next_call = flow.coupling_period * flow.flow_time_step;
  // The test above does not imply this one. A wave step of 4 s and a flow step of 2 s pass it, but
  // with a coupling period of 3 the calls are 6 s apart, and 6 / 4 = 1.5 is refused.
  const auto [step, interval] = std::minmax(settings_.wave_time_step, until_next_call);
  if (const double ratio = interval / step; !(std::abs(std::round(ratio) - ratio) <= 1e-6))
    fail({.fr = "ODK : LE PAS DE TEMPS DE LA HOULE ({} S) ET LE TEMPS ENTRE DEUX APPELS DE LA HOULE (PERIODE DE "
                "COUPLAGE {} x {} S) NE SONT PAS MULTIPLES L'UN DE L'AUTRE",
          .en = "ODK: THE WAVE TIME STEP ({} S) AND THE TIME BETWEEN TWO CALLS OF THE WAVES (WAVE COUPLING PERIOD {} x "
                "{} S) ARE NOT MULTIPLES OF EACH OTHER"},
         settings_.wave_time_step, flow.coupling_period, flow.flow_time_step);
  // Fields pass between the flow and the waves point by point under the same index, without
  // interpolation.
  if (std::ssize(flow.h) != mesh_.npoin)
    fail({.fr = "ODK : LE MAILLAGE DE LA HOULE (FICHIER {}) A {} POINTS ET CELUI DE L'ECOULEMENT (FICHIER Q2DGEO) {} "
                ": ILS DOIVENT ETRE IDENTIQUES",
          .en = "ODK: THE WAVE MESH (FILE {}) HAS {} POINTS AND THE FLOW MESH (FILE Q2DGEO) {}: THEY MUST BE THE SAME"},
         module_.files[WaveFile::odkgeo].logical_name, mesh_.npoin, flow.h.size());
}

void WaveDriver::begin_step() {
  state_.wave_time += settings_.wave_time_step;
  // Derived from the clock and not incremented, so the number stays right when the flow's time
  // jumps between calls: with a start at 0 s and steps of 10 s, a call at 60 s begins with step 7.
  // The clock must therefore move first, and the boundary spectra need the new number.
  wave_step_number_ = steps_in(state_.wave_time - wave_start_time_, settings_.wave_time_step);
  announce(Stage::time_step, wave_step_number_);
  impose_boundary_spectra();
  empty_dry_points();
}

void WaveDriver::impose_boundary_spectra() {
  step("LIMODK", [&] { boundary_spectra_.limodk(wave_step_number_, state_); });
}

void WaveDriver::empty_dry_points() {
  if (settings_.infinite_depth) return;
  step("ECRETE", [&] { ecrete(state_.medium.depth, settings_.min_depth, state_.spectrum); });
}

// The order matters: depths are raised before they are checked, the check protects the wave
// physics from depths that are not positive, and the characteristics are traced through the medium
// that INIPHY leaves.
void WaveDriver::follow_flow(const FlowInput& flow) {
  const FlowFields fields{flow.u, flow.v, flow.h};
  step("CORMAR", [&] { forcing_.cormar(state_.wave_time, &fields, state_.medium); });
  raise_dry_depths();
  check_depths();
  step("INIPHY", [&] { iniphy(settings_, state_.grid, state_.medium); });
  trace_characteristics("PREPRO 2");
}

/// A dry point stays below the least depth, but keeps a wave number.
void WaveDriver::raise_dry_depths() {
  // With a least depth of 0.1 m, depths of 0.02 m and of -0.5 m both become 0.09 m.
  for (double& depth : state_.medium.depth)
    if (depth < settings_.min_depth) depth = 0.9 * settings_.min_depth;
}

void WaveDriver::check_depths() const {
  // After `raise_dry_depths` this fails only for a least depth that is not positive or for a NaN,
  // which passes through the raising unchanged but is not greater than zero.
  if (std::ranges::all_of(state_.medium.depth, [](double depth) { return depth > 0.0; })) return;
  say_framed({.fr = " ! PROFONDEUR NEGATIVE ! \n   ARRET DU PROGRAMME    ",
              .en = " ! NEGATIVE WATER DEPTH ! \n   END OF THE COMPUTATION "},
             lng() == Language::french ? 25 : 26);
  plante();
}

void WaveDriver::trace_characteristics(std::string_view name) {
  if (!settings_.propagation) return;
  announce(Stage::tracing, wave_step_number_);
  step(name, [&] { propagator_->prepro(state_.medium); });
}

void WaveDriver::diffract() {
  const std::string rule(33, '*');
  const int start = settings_.diffraction.start_step;
  if (wave_step_number_ == start) say("{}\nDIFFRACTION IS TAKEN INTO ACCOUNT\n{}", rule, rule);
  if (wave_step_number_ >= start) step("PREDIF", [&] { propagator_->predif(state_, *diffraction_); });
}

void WaveDriver::propagate() {
  announce(Stage::interpolation, wave_step_number_);
  step("PROPA", [&] { propagator_->propa(state_.medium, state_.spectrum); });
}

void WaveDriver::integrate_sources() {
  announce(Stage::sources, wave_step_number_);
  // The wind goes over as a callback, so that the integration can ask for it at a time of its own
  // choosing.
  const WindUpdate wind_at = [this](double time, WindState& wind) { forcing_.update_wind(time, wind); };
  step("SEMIMP", [&] { sources_->semimp(state_.wave_time, state_.medium, wind_at, state_.wind, state_.spectrum); });
  std::ranges::copy(sources_->sbeta, state_.sbeta.begin());
}

bool WaveDriver::output_due() const {
  // `0LL` widens the sum, so the difference of two ints cannot overflow. With a first step of 10
  // and a period of 5, output falls on steps 10, 15 and 20. The sign test is needed because step 5
  // gives -5, whose remainder is also 0. The period must not be zero.
  const long long since_first = 0LL + wave_step_number_ - settings_.output.first_graphic_printout_step;
  return since_first >= 0 && since_first % settings_.output.graphic_printout_period == 0;
}

void WaveDriver::write_outputs(const Spectrum& spectrum) {
  // DUMP2D has to come first, as the next action writes the variables that `results_` holds.
  step("DUMP2D", [&] { results_.dump2d(spectrum, sea_); });
  step("IXOR_DESIMP", [&] { write_data(module_.files[WaveFile::odkres], state_.wave_time, results_.variables()); });
  step("ECRSPE", [&] { point_spectra_->ecrspe(spectrum, state_.wave_time); });
}

void WaveDriver::give_forces(const WaveOutput& output) {
  // `fxwave` decides for both components: the forces are computed only if it is wanted, so
  // `fywave` goes with it.
  if (!output.fxwave.empty()) sea_.radiation.radiation_forces(state_.spectrum, state_.medium);
  give(sea_.radiation.fx, output.fxwave);
  give(sea_.radiation.fy, output.fywave);
  if (!settings_.forcing.wind) return;
  give(state_.wind.u, output.wind_x);
  give(state_.wind.v, output.wind_y);
}

void WaveDriver::give_sea_state(const Spectrum& spectrum, const WaveOutput& output) {
  // `dirmoy` decides for all three fields. If it is wanted, each of them needs room for `npoin`
  // values.
  if (output.dirmoy.empty()) return;
  sea_.energy.direction_integral(spectrum);
  sea_.directions.integrate(spectrum, state_.grid);
  for (int node = 0; node < mesh_.npoin; ++node) {
    // The division turns radians into degrees: pi/2 becomes 90.
    output.dirmoy[node] = sea_.directions.mean_direction(node) / radians_per_degree;
    output.hm0[node] = sea_.hm0(node);
    output.tpr5[node] = sea_.period(sea_.energy.peak_freq_weighted(node, 5.0));
  }
}

void WaveDriver::finish_if_due() {
  const int last_step = settings_.number_of_wave_steps;
  if (finished_ || wave_step_number_ < last_step) return;
  // Set before the work, so later calls of the flow, whose step numbers are beyond the last one,
  // do not write the files again. The test above is an inequality because a jump of the flow's
  // time may pass over the exact last step.
  finished_ = true;
  WaveFiles& files = module_.files;
  if (settings_.output.write_global_result) {
    announce(Stage::final_state, last_step);
    step("SOR3D", [&] {
      sor3d(files[WaveFile::odkrbi], settings_.output.title, *module_.mesh3d, state_, {.wind = settings_.forcing.wind},
            module_.hooks.to_file);
    });
  }
  if (settings_.output.validation)
    ixor_valida({wave_module_name, files[WaveFile::odkref], files[WaveFile::odkres], validated_outputs(), last_step},
                results_.variables(), last_step);
}

void WaveDriver::report_unfinished() const {
  if (finished_ || !(settings_.output.write_global_result || settings_.output.validation)) return;
  say({.fr = "ONDRAKE : ATTENTION, LE CALCUL S'ARRETE AU PAS DE HOULE {} SUR {} :\n"
             "          NI RESULTAT GLOBAL NI VALIDATION",
       .en = "ONDRAKE: WARNING, THE RUN ENDS AT WAVE STEP {} OF {}:\n         NO GLOBAL RESULT AND NO VALIDATION"},
      wave_step_number_, settings_.number_of_wave_steps);
}

void WaveDriver::announce(Stage stage, int step) const {
  impr(stage, {.period = settings_.output.listing_printout_period,
               .step = step,
               .time = state_.wave_time,
               .subiterations = settings_.sources.subiterations});
}

}  // namespace quirval::waves
