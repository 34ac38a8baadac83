/*
 * Fills the current, the depth and the wind of the wave state at a start, then brings them to
 * later times, from the flow, a file or a hook. `condiw` or `resume` opens the series for what
 * varies in time, and `cormar` and `update_wind` move those series on. Whether `current_`, `tide_`
 * and `wind_` hold a series tells the updates which source was chosen. The gradients depend on the
 * fields, so `initab` and `cormar` end by deriving them.
 */
#include "waves/forcing/wave_forcing.h"

#include <cmath>

#include "frame/listing.h"
#include "frame/numerics/constants.h"
#include "waves/physics/parametric_spectrum.h"

namespace quirval::waves {
namespace {

ForcingFields fields_of(WaveMedium& medium) { return {medium.u, medium.v, medium.depth}; }
// A wind has no depth, so its third span is empty.
ForcingFields fields_of(WindState& wind) { return {wind.u, wind.v, {}}; }

// Leaves `depth_rate` as it is, since the flow hands over a level and no slope.
void take_over(const FlowFields& flow, WaveMedium& medium) {
  std::ranges::copy(flow.u, medium.u.begin());
  std::ranges::copy(flow.v, medium.v.begin());
  std::ranges::copy(flow.h, medium.depth.begin());
}

}  // namespace

// The order decides which source wins: a constant current overwrites a tidal one, and the flow
// overwrites both. The spectrum comes last because `speini` is given the wind and the depth set
// above it.
void WaveForcing::condiw(const FlowFields* flow, WaveState& state, double start_time) {
  const ForcingSettings& forcing = settings_.forcing;
  state.wave_time = start_time;
  if (forcing.tide) {
    start_tidal_current(start_time, state.medium);
    start_tidal_depth(start_time, state.medium);
  }
  if (forcing.stationary_current) start_constant_current(state.medium);
  if (flow) take_over(*flow, state.medium);
  if (forcing.wind) start_wind(start_time, state.wind);
  state.spectrum.fill(0.0);
  speini(settings_.initial_spectrum, state.grid, {state.wind.u, state.wind.v, state.medium.depth}, state.spectrum);
}

void WaveForcing::resume(WaveState& state) {
  const ForcingSettings& forcing = settings_.forcing;
  if (forcing.tide) {
    start_tidal_current(state.wave_time, state.medium);
    start_tidal_depth(state.wave_time, state.medium);
  }
  // A stationary wind is not read again, so the restored one stays in force.
  if (forcing.wind && !forcing.stationary_wind) start_wind(state.wave_time, state.wind);
}

void WaveForcing::initab(WaveMedium& medium) const {
  // The flag sits in the loop condition, so without spherical coordinates the loop ends at once
  // and the latitude terms stay untouched.
  for (int node = 0; settings_.spherical_coordinates && node < mesh_.npoin; ++node) {
    const double latitude = mesh_.y[node] * radians_per_degree;
    medium.cos_latitude[node] = std::cos(latitude);
    medium.tan_latitude[node] = std::tan(latitude);
  }
  derive(medium);
}

void WaveForcing::cormar(double time, const FlowFields* flow, WaveMedium& medium) {
  if (flow)
    take_over(*flow, medium);
  else
    follow_tide(time, medium);
  derive(medium);
}

void WaveForcing::update_wind(double time, WindState& wind) {
  // `wind_` is filled only by a wind file that varies in time; otherwise the hook is asked at each
  // call.
  if (wind_)
    wind_->noudon(time, fields_of(wind));
  else
    hooks_.anaven(at(time), {wind.u, wind.v});
}

// The order of `choices` is the order of preference; null means that none of them is named.
FileDescriptor* WaveForcing::first_named(std::initializer_list<WaveFile> choices) const {
  for (const WaveFile choice : choices)
    if (files_.is_named(choice)) return &files_[choice];
  return nullptr;
}

void WaveForcing::start_tidal_current(double time, WaveMedium& medium) {
  if (files_.is_named(WaveFile::odkcob)) {
    current_.emplace(ForcingKind::current, files_[WaveFile::odkcob], mesh_, settings_, hooks_);
    current_->lecdoi(time, fields_of(medium));
    // A zero rate is the default here; `start_tidal_depth`, which runs next, puts the real one in
    // its place.
    medium.depth_rate.fill(0.0);
    return;
  }
  say({.fr = "\nPRISE EN COMPTE D'UN COURANT DE MAREE\nMAIS PAS DE FICHIER DES COURANTS (OU DONNEES QUIRVAL)\n"
             "==> LE COURANT DE MAREE EST INITIALISE DANS ANAMAR\n",
       .en = "\nUSE OF TIDAL CURRENT VELOCITIES\nBUT NO CURRENT FILE (NEITHER QUIRVAL DATA FILE)\n"
             "==> INITIALISATION OF TIDAL CURRENT VELOCITIES IN ANAMAR\n"});
  // The hook gives level and rate together. The level goes into a scratch array so that
  // `medium.depth` keeps its value.
  std::vector<double> unused_depth(mesh_.npoin);
  hooks_.anamar(at(time), {medium.u, medium.v}, {unused_depth, medium.depth_rate});
}

/// A formula gives only the rate here: the depth stays that of the water level until the first update.
void WaveForcing::start_tidal_depth(double time, WaveMedium& medium) {
  // `lecdoi` has already set the depth from the current file, so only its slope is still wanted.
  if (depth_comes_with_current()) {
    current_->depth_rate(medium.depth_rate);
  } else if (FileDescriptor* file = first_named({WaveFile::odkmaf, WaveFile::odkmab})) {
    say({.fr = "LECTURE HAUTEUR DANS FICHIER {}", .en = "READING DEPTH IN FILE {}"},
        files_.is_named(WaveFile::odkmaf) ? "MAF" : "MAB");
    tide_.emplace(ForcingKind::depth, *file, mesh_, settings_, hooks_);
    tide_->lecdoi(time, fields_of(medium));
    tide_->depth_rate(medium.depth_rate);
  } else {
    std::vector<double> unused_depth(mesh_.npoin);
    // Without `current_`, `start_tidal_current` has already had the rate from the same hook at the
    // same time, so a second call is needed only when the current came from a file.
    if (current_) analytic_level(time, {unused_depth, medium.depth_rate});
    say({.fr = "==> LA HAUTEUR DE LA MAREE EST INITIALISEE DANS ANAMAR",
         .en = "==> INITIALISATION OF TIDAL WATER LEVEL IN ANAMAR"});
  }
}

void WaveForcing::start_constant_current(WaveMedium& medium) const {
  if (FileDescriptor* file = first_named({WaveFile::odkcof, WaveFile::odkcob})) {
    // The series is a temporary: a constant current is read once, and `current_` stays empty.
    ForcingSeries(ForcingKind::current, *file, mesh_, settings_, hooks_).lecdon(fields_of(medium));
  } else {
    hooks_.anacos(at(0.0), {medium.u, medium.v});
    say({.fr = "\nPRISE EN COMPTE D'UN COURANT\nMAIS PAS DE FICHIER DES COURANTS (OU DONNEES QUIRVAL)\n"
               "==> LE COURANT EST INITIALISE DANS ANACOS",
         .en = "\nUSE OF CURRENT VELOCITIES\nBUT NO CURRENT FILE (NEITHER QUIRVAL DATA FILE)\n"
               "==> INITIALISATION OF CURRENT VELOCITIES IN ANACOS"});
  }
  medium.depth_rate.fill(0.0);
}

void WaveForcing::start_wind(double time, WindState& wind) {
  FileDescriptor* file = first_named({WaveFile::odkvef, WaveFile::odkveb});
  if (!file) {
    say({.fr = "\nPRISE EN COMPTE D'UN VENT\nMAIS PAS DE FICHIER DE VENT\n==> LE VENT EST INITIALISE DANS ANAVEN\n",
         .en = "\nUSE OF WIND VELOCITIES\nBUT NO WIND FILE\n==> INITIALISATION OF WIND VELOCITIES IN ANAVEN\n"});
    hooks_.anaven(at(time), {wind.u, wind.v});
  } else if (settings_.forcing.stationary_wind) {
    ForcingSeries(ForcingKind::wind, *file, mesh_, settings_, hooks_).lecdon(fields_of(wind));
  } else {
    wind_.emplace(ForcingKind::wind, *file, mesh_, settings_, hooks_);
    wind_->lecdoi(time, fields_of(wind));
  }
}

void WaveForcing::follow_tide(double time, WaveMedium& medium) {
  const LevelFields level{medium.depth, medium.depth_rate};
  if (!current_ && files_.is_named(WaveFile::odkcof)) {
    // The start takes the tidal current from the binary file alone; the formatted one gives it from the first update.
    current_.emplace(ForcingKind::current, files_[WaveFile::odkcof], mesh_, settings_, hooks_);
    current_->lecdoi(time, fields_of(medium));
  } else if (current_) {
    current_->noudon(time, fields_of(medium));
  } else {
    // This one call gives the current, the depth and the rate. Below, only a separate depth file
    // can then replace the last two.
    hooks_.anamar(at(time), {medium.u, medium.v}, level);
  }

  // The depth is sought in the current file first, then in its own file, then in the formula. The
  // last case needs `current_`, because without it the hook has already filled `level`.
  if (depth_comes_with_current()) {
    current_->depth_rate(medium.depth_rate);
  } else if (tide_) {
    tide_->noudon(time, fields_of(medium));
    tide_->depth_rate(medium.depth_rate);
  } else if (current_) {
    analytic_level(time, level);
  }
}

/// Leaves alone the current, which a file has given.
void WaveForcing::analytic_level(double time, const LevelFields& level) const {
  std::vector<double> unused_u(mesh_.npoin), unused_v(mesh_.npoin);
  hooks_.anamar(at(time), {unused_u, unused_v}, level);
}

void WaveForcing::derive(WaveMedium& medium) const {
  // In infinite depth the depth gradients keep their values, while those of the current are still
  // computed.
  if (!settings_.infinite_depth) {
    gradient_.dx(medium.depth, medium.depth_dx);
    gradient_.dy(medium.depth, medium.depth_dy);
  }
  gradient_.dx(medium.u, medium.u_dx);
  gradient_.dy(medium.u, medium.u_dy);
  gradient_.dx(medium.v, medium.v_dx);
  gradient_.dy(medium.v, medium.v_dy);
}

}  // namespace quirval::waves
