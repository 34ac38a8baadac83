/*
 * Advances the spectrum through the source terms, block by block, within each sub-iteration of a
 * wave step. Each block is loaded, given its slow terms in one semi-implicit and limited update,
 * optionally given a diagnostic tail, put through the breaking and triad sub-steps, and stored
 * back. The block and the term arrays are members reused from one block to the next, so the order
 * of the calls in semimp matters. The constructor fixes the time steps and refuses unusable
 * options before any stepping starts.
 */
#include "waves/sources/integration.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "frame/stop.h"
#include "waves/constants.h"
#include "waves/sources/breaking.h"
#include "waves/sources/dissipation.h"
#include "waves/sources/friction_velocity.h"
#include "waves/sources/wind_input.h"
#include "waves/trace.h"

namespace quirval::waves {
namespace {

// Governs both the checks and the schedule of sub-steps. In infinite depth the schedule stays
// empty, which is how semimp knows to skip breaking and triads.
bool has_surf_terms(const WaveSettings& settings) {
  const SourceSettings& sources = settings.sources;
  return !settings.infinite_depth &&
         (sources.breaking.option > BreakingFormula::none || sources.triads.option > TriadMethod::none);
}

// Also runs when only triads are active, because break_with_triads asks for a breaking frequency
// in any case.
void check_breaking(const BreakingSettings& breaking) {
  const CharacteristicFrequency ifcar = breaking_frequency_choice(breaking);
  if (ifcar < CharacteristicFrequency::fmoy || ifcar > CharacteristicFrequency::fpr8)
    fail({.fr = "FREQUENCE DE HOULE NON PREVUE......IFCAR={}", .en = "WAVE FREQUENCY NOT EXPECTED......IFCAR={}"},
         ifcar);
  // Without sub-steps geometric_steps returns an empty list and breaking never runs, so the
  // options below have no effect.
  if (breaking.substeps <= 0) return;
  if (breaking.option < BreakingFormula::none || breaking.option > BreakingFormula::excess)
    fail({.fr = "TYPE DE DEFERLEMENT NON IMPLANTE : {}", .en = "BREAKING FORMULATION NOT PROGRAMMED: {}"},
         breaking.option);
  const HeightWeighting weighting = breaking.weighted.weighting;
  if (breaking.option == BreakingFormula::weighted && weighting != HeightWeighting::uniform &&
      weighting != HeightWeighting::skewed)
    fail({.fr = "PONDERATION DU DEFERLEMENT 2 INCONNUE : {}", .en = "UNKNOWN WEIGHTING FOR BREAKING 2: {}"}, weighting);
  // A negative ratio would alternate the sign of the steps: −0.5 gives lengths in proportion 1,
  // −0.5, 0.25. Zero is accepted and puts the whole time in the first step, since pow(0, 0) is 1.
  if (breaking.dt_ratio < 0.0)
    fail({.fr = "RAISON DES SOUS-PAS DE DEFERLEMENT NEGATIVE : {}",
          .en = "NEGATIVE RATIO OF THE BREAKING SUB-STEPS: {}"},
         breaking.dt_ratio);
}

void check_options(const WaveSettings& settings) {
  const SourceSettings& sources = settings.sources;
  if (sources.limiter < GrowthLimiter::none || sources.limiter > GrowthLimiter::by_friction_velocity)
    fail("UNKNOWN LIMITING FACTOR:{}", sources.limiter);
  if (sources.diaghf > DiagnosticTail::imposed)
    fail({.fr = "OPTION POUR LA QUEUE DIAGNOSTIQUE\nINCONNUE : DIAGHF={}",
          .en = "OPTION FOR DIAGNOSTIC TAIL\nUNKNOWN: DIAGHF={}"},
         sources.diaghf);
  if (sources.whitecapping.option == Whitecapping::saturation && sources.whitecapping.saturation_threshold <= 0.0)
    fail({.fr = "LE SEUIL DE SATURATION DOIT ETRE POSITIF : {}", .en = "THE SATURATION THRESHOLD MUST BE POSITIVE: {}"},
         sources.whitecapping.saturation_threshold);
  if (has_surf_terms(settings)) check_breaking(sources.breaking);
}

/// `count` lengths in geometric progression that add up to `total`.
std::vector<double> geometric_steps(double total, int count, double ratio) {
  std::vector<double> steps;
  // A negative count would turn into a huge unsigned size here. Zero or less gives an empty list.
  steps.reserve(std::max(count, 0));
  // Makes the longest step the one with exponent 0, so no power exceeds 1 before scaling. With
  // ratio 2, count 3 and total 7, the powers 1/4, 1/2, 1 add up to 1.75 and become 1, 2, 4.
  const int longest = ratio > 1.0 ? count - 1 : 0;
  for (int step = 0; step < count; ++step) steps.push_back(std::pow(ratio, step - longest));
  const double sum = std::accumulate(steps.begin(), steps.end(), 0.0);
  for (double& step : steps) step *= total / sum;
  return steps;
}

/// The fastest change of the spectrum that is allowed at one frequency, m²/(Hz·rad·s).
double growth_limit(GrowthLimiter limiter, const SpectralGrid& grid, int jf, double ustar) {
  const double f = grid.freq[jf];
  switch (limiter) {
    case GrowthLimiter::by_frequency: return 6.2e-5 / (1200.0 * power<5>(f));
    case GrowthLimiter::by_friction_velocity:
      // The friction velocity has a floor that rises as the frequency falls, about 0.55 m/s at 0.1
      // Hz, so a calm wind does not bring the limit to zero.
      return 3e-7 * gravity * grid.freq.back() * std::max(ustar, 0.0056 * gravity / f) / power<4>(f);
    // An infinite limit makes the clamp in apply_slow_terms let every finite change through.
    default: return std::numeric_limits<double>::infinity();
  }
}

double characteristic_frequency(CharacteristicFrequency choice, const SeaBlock& sea, int i) {
  switch (choice) {
    case CharacteristicFrequency::fm01: return sea.e.mean_freq_m01(i);
    case CharacteristicFrequency::fm02: return sea.e.mean_freq_m02(i);
    case CharacteristicFrequency::fpd: return sea.e.peak_freq_discrete(i);
    case CharacteristicFrequency::fpr5: return sea.e.peak_freq_weighted(i, 5.0);
    case CharacteristicFrequency::fpr8: return sea.e.peak_freq_weighted(i, 8.0);
    default: return sea.fmoy[i];
  }
}

/// The frequencies that breaking keeps through its sub-steps. Brings `e` up to date, but FMOY is the last one computed.
NodeValues breaking_frequencies(const BreakingSettings& breaking, SeaBlock& sea) {
  sea.e.direction_integral(sea.f);
  const CharacteristicFrequency choice = breaking_frequency_choice(breaking);
  NodeValues frequency{};
  for (int i = 0; i < sea.size(); ++i) frequency[i] = characteristic_frequency(choice, sea, i);
  return frequency;
}

}  // namespace

SourceIntegrator::SourceIntegrator(const WaveSettings& settings, const SpectralGrid& grid, int npoin)
    : sbeta(nodal_field("SBETA", npoin)),
      settings_(settings),
      sources_(settings.sources),
      quadruplets_(settings.sources.quadruplets, grid, settings.debug_level),
      whole_mesh_(grid),
      height_factor_(npoin),
      sea_(grid, settings.infinite_depth),
      terms_(grid) {
  if (sources_.triads.option == TriadMethod::pairs)
    traced(settings.debug_level, "PREQT2", [&] { triad_sector_ = preqt2(settings, grid); });
  // Without sub-iterations the loop in semimp does not run. The options are then left unchecked,
  // and dt_ is not computed by a division by zero.
  if (sources_.subiterations <= 0) return;
  if (sources_.source_terms) check_options(settings);
  dt_ = settings.wave_time_step / sources_.subiterations;
  if (has_surf_terms(settings))
    breaking_steps_ = geometric_steps(dt_, sources_.breaking.substeps, sources_.breaking.dt_ratio);
}

void SourceIntegrator::semimp(double wave_time, const WaveMedium& medium, const WindUpdate& wind_at, WindState& wind,
                              Spectrum& spectrum) {
  // Done once, before the sub-iterations, so the source terms start from a height that the depth
  // allows.
  if (!settings_.infinite_depth) limit_height(medium.depth, spectrum);
  const bool with_triads =
      sources_.triads.option == TriadMethod::lumped || sources_.triads.option == TriadMethod::pairs;
  for (int remaining = sources_.subiterations; remaining > 0; --remaining) {
    // The wind is taken at the end of each sub-iteration. With dt_ = 200 s and three
    // sub-iterations, the times are wave_time − 400, wave_time − 200 and wave_time.
    if (settings_.forcing.wind && !settings_.forcing.stationary_wind) wind_at(wave_time - (remaining - 1) * dt_, wind);
    for (int first = 0; first < spectrum.npoin(); first += block_size) {
      sea_.load(spectrum, medium, first);
      // Uses the size of the block now loaded, so it must be called after sea_.load.
      const auto in_block = [&](Vector& field) { return field.column(0).subspan(first, sea_.size()); };
      // Must precede sum_slow_terms: the friction velocity uses the wave stress of the previous
      // sub-iteration, which sum_slow_terms then replaces under the Janssen option.
      if (settings_.forcing.wind) advance_wind(first, wind);
      sum_slow_terms(in_block(wind.tau_wave));
      apply_slow_terms();
      if (sources_.diaghf == DiagnosticTail::imposed) impose_tail();
      if (!breaking_steps_.empty()) with_triads ? break_with_triads(in_block(sbeta)) : break_alone(in_block(sbeta));
      sea_.store(spectrum, first);
    }
  }
}

void SourceIntegrator::limit_height(const Vector& depth, Spectrum& spectrum) {
  whole_mesh_.direction_integral(spectrum);
  for (int node = 0; node < spectrum.npoin(); ++node) {
    const double hm0 = std::max(4.0 * std::sqrt(whole_mesh_.spectrum_variance(node)), 1e-20);
    // The variance goes with the square of the height, hence the square. With a ratio of 0.8, a
    // depth of 5 m and a height of 5 m, the factor is (4 / 5)² = 0.64 and the height becomes 4 m.
    // The floor of 1e-20 on the height avoids a division by zero on a flat sea.
    height_factor_[node] = std::min(1.0, power<2>(sources_.breaking.hm0_depth_ratio * depth[node] / hm0));
  }
  if (std::ranges::any_of(height_factor_, [](double factor) { return factor < 1.0; })) spectrum.scale(height_factor_);
}

/// Even a stationary wind changes its friction velocity when the stress on the waves enters it.
void SourceIntegrator::advance_wind(int first, WindState& wind) {
  // The old wind has to be copied first, because update_wind_state overwrites the direction, u*
  // and z0 in place.
  sea_.old_wind.load(wind, sea_.grid, first, sea_.size());
  update_wind_state(sources_.wind_input, first, sea_.size(), wind);
  sea_.new_wind.load(wind, sea_.grid, first, sea_.size());
}

void SourceIntegrator::sum_slow_terms(std::span<double> tau_wave) {
  terms_.reset(sea_.size());
  if (settings_.forcing.wind) {
    wind_input(settings_, sea_, terms_);
    // Has to stay between wind_input and the other terms, so that the total it receives holds only
    // the wind input.
    if (sources_.wind_input.svent == WindInput::janssen) wave_stress(settings_, sea_, terms_.tot, tau_wave);
    if (sources_.wind_input.linear_growth == LinearGrowth::cavaleri) linear_growth(sea_, sources_.cimpli, terms_);
  }
  quadruplets_.add(sea_, terms_);
  const WhitecappingSettings& whitecapping = sources_.whitecapping;
  if (whitecapping.option == Whitecapping::mean_steepness) whitecap_mean_steepness(whitecapping, sea_, terms_);
  if (whitecapping.option == Whitecapping::saturation) whitecap_saturation(whitecapping, sources_.cimpli, sea_, terms_);
  if (sources_.bottom_friction.option == BottomFriction::linear && !settings_.infinite_depth)
    bottom_friction(sources_.bottom_friction.coefficient, sea_, terms_);
}

/// The denominator never falls below 1, so growth stays explicit. The limiter also bounds dissipation.
void SourceIntegrator::apply_slow_terms() {
  const int count = sea_.size();
  const double dt = dt_;
  const double implicit_dt = sources_.cimpli * dt;
  NodeValues limit{};
  for (int jf = 0; jf < sea_.grid.nf; ++jf) {
    // The limit varies with the frequency and the node but not with the direction, so it is
    // computed once for all planes.
    for (int i = 0; i < count; ++i)
      limit[i] = dt * growth_limit(sources_.limiter, sea_.grid, jf, sea_.new_wind.ustar[i]);
    for (int plane = 0; plane < sea_.grid.nplan; ++plane) {
      const std::span<double> f = sea_.f.bin(plane, jf);
      const std::span<const double> tot = terms_.tot.bin(plane, jf);
      const std::span<const double> der = terms_.der.bin(plane, jf);
      for (int i = 0; i < count; ++i) {
        // With dt = 100 s, cimpli = 0.5 and a derivative of −0.02, the denominator is 2 and the
        // change is halved. With +0.02 it would be 0 and is raised to 1.
        const double change = dt * tot[i] / std::max(1.0, 1.0 - implicit_dt * der[i]);
        f[i] = std::max(f[i] + std::min(std::max(change, -limit[i]), limit[i]), 0.0);
      }
    }
  }
}

/// Above the larger of 2.5 FMOY and 4 f_PM, the spectrum continues its last value as a power of the frequency.
void SourceIntegrator::impose_tail() {
  const SpectralGrid& grid = sea_.grid;
  const double decay = std::pow(grid.frequency_ratio, -grid.tail_exponent);
  // The slow terms have just changed the spectrum, so FMOY is refreshed before it sets the
  // cut-off.
  sea_.update_means();
  for (int i = 0; i < sea_.size(); ++i) {
    const double cut_off = std::max(2.5 * sea_.fmoy[i], 4.0 * pierson_moskowitz_frequency(sea_.new_wind.ustar[i]));
    const double index = grid.index_shift(cut_off / grid.freq[0]);
    // Written as a negation so that a NaN index also leaves the node as it is.
    if (!(index < grid.nf)) continue;
    // An index of 12.3 keeps bins up to 12 and rewrites from 13 on. A cut-off below the grid still
    // keeps bin 0, from which the tail starts. The frequencies must ascend, since each bin is
    // built from the one just written below it.
    for (int jf = static_cast<int>(std::max(index, 0.0)) + 1; jf < grid.nf; ++jf) {
      for (int plane = 0; plane < grid.nplan; ++plane) sea_.f(i, plane, jf) = decay * sea_.f(i, plane, jf - 1);
    }
  }
}

/// Breaking keeps the shape of the spectrum, so its sub-steps need only follow the variance.
void SourceIntegrator::break_alone(std::span<double> rate) {
  const NodeValues frequency = breaking_frequencies(sources_.breaking, sea_);
  NodeValues left{};
  for (int i = 0; i < sea_.size(); ++i) {
    const double variance = sea_.e.spectrum_variance(i);
    left[i] = 1.0;
    for (const double step : breaking_steps_) {
      rate[i] = breaking_rate(sources_.breaking, {left[i] * variance, frequency[i], sea_.depth[i]});
      // A rate of −0.01 over 30 s leaves 0.7 of the variance, and the next sub-step computes its
      // rate from that smaller sea. The floor stops a long step from turning the variance
      // negative.
      left[i] *= std::max(1.0 + step * rate[i], 0.0);
    }
  }
  // One scaling at the end stands for all the sub-steps, while the caller's field keeps the rate
  // of the last one.
  sea_.f.scale(left);
}

void SourceIntegrator::break_with_triads(std::span<double> rate) {
  const NodeValues frequency = breaking_frequencies(sources_.breaking, sea_);
  for (const double step : breaking_steps_) {
    // Triads move energy between frequencies, so one factor per node cannot follow the sea as in
    // break_alone. The variance is taken again from the spectrum in each sub-step, though the
    // breaking frequency stays fixed.
    sea_.update_means();
    for (int i = 0; i < sea_.size(); ++i)
      rate[i] = breaking_rate(sources_.breaking, {sea_.variance[i], frequency[i], sea_.depth[i]});
    // The slow terms have already been applied, so their array is free to hold the triads alone.
    // It must be cleared in each sub-step, or the transfers would accumulate.
    terms_.tot.fill(0.0);
    if (sources_.triads.option == TriadMethod::lumped)
      triad_lumped(sources_.triads, sea_, terms_.tot);
    else
      triad_pairs(sources_.triads.broadening, triad_sector_, sea_, terms_.tot);
    for (int jf = 0; jf < sea_.grid.nf; ++jf) {
      for (int plane = 0; plane < sea_.grid.nplan; ++plane) {
        const std::span<double> f = sea_.f.bin(plane, jf);
        const std::span<const double> triads = terms_.tot.bin(plane, jf);
        // Both contributions come from the spectrum at the start of the sub-step, because the
        // triads of all bins were computed before any bin changes.
        for (int i = 0; i < sea_.size(); ++i) f[i] = std::max(f[i] + step * (rate[i] * f[i] + triads[i]), 0.0);
      }
    }
  }
}

}  // namespace quirval::waves
