/*
 * Copies the values of the steering keywords into the fields of WaveSettings and ties the file
 * keywords to the slots of WaveFiles. Keywords are numbered separately for integers, reals,
 * logicals and texts, so one number can appear in several calls without a clash.
 * wave_settings_from fills a fresh WaveSettings group by group through the bind functions, with
 * rules on some single values, and converts the angles once they are all bound. Checks that
 * compare several settings are left to lecdon_ondrake, which calls bind_wave_files and then
 * wave_settings_from.
 */
#include "waves/setup/wave_keywords.h"

#include "frame/morevan/header.h"
#include "frame/numerics/constants.h"
#include "steering/binding.h"
#include "waves/constants.h"

namespace quirval::waves {
namespace {

constexpr int most_planes = 200;       // the tables of the quadrature of the interactions have room for 200
constexpr int most_frequencies = 200;  // so do they, and the global spectrum
// A whole number of twelve digits lies below 2^53, so a double holds it exactly.
constexpr double latest_date = 999912312359.0;

// Three characters are the length of "STD", the code that require_standard_binary compares the
// global spectrum formats with.
ValueRule binary_code() { return cut_to(3); }

// The number in a row counts within the type of the call: 2 is the smallest frequency among the
// reals, but the choice of spherical coordinates among the logicals. A row moved to a call of
// another type would pick up a different keyword.
void bind_general(const Keywords& keywords, WaveSettings& settings) {
  GridSettings& grid = settings.grid;
  bind_integers(keywords, {{3, settings.number_of_wave_steps},
                           {4, grid.nplan, between(2, most_planes)},
                           {5, grid.nf, between(2, most_frequencies)},
                           {7, settings.bottom_smoothing_count},
                           {18, settings.vector_length},
                           {38, settings.private_array_count, at_least(0)},
                           {41, settings.debug_level}});
  // The frequencies form a geometric series, so they increase from a positive start only if the
  // ratio is above 1: from 0.05 Hz with ratio 1.1, the next is 0.055 Hz.
  bind_reals(keywords, {{1, settings.wave_time_step, above(0)},
                        {2, grid.min_frequency, above(0)},
                        {3, grid.frequency_ratio, above(1)},
                        {6, settings.start_date, between(0, latest_date)},
                        {11, settings.water_density},
                        {31, grid.tail_exponent},
                        {65, settings.min_depth}});
  bind_logicals(keywords, {{2, settings.spherical_coordinates},
                           {4, settings.next_computation},
                           {5, settings.infinite_depth},
                           {9, settings.propagation},
                           {13, settings.trigonometric_convention},
                           {14, settings.boundary_spectrum_modified_by_user}});
  // Text 21 is checked against "STD" only when a previous computation is continued, so another
  // code passes unnoticed otherwise.
  bind_texts(keywords, {{21, settings.previous_computation_format, binary_code()},
                        {30, settings.data_file_1_binary, binary_code()}});
}

void bind_output(const Keywords& keywords, OutputSettings& output) {
  bind_integers(keywords, {{1, output.graphic_printout_period, at_least(1)},
                           {2, output.listing_printout_period, at_least(1)},
                           {6, output.first_graphic_printout_step},
                           {40, output.origin_coordinates}});
  // The coordinates are two lists filled from separate keywords, so their lengths can differ at
  // this point; check_spectrum_points compares them later.
  bind_reals(keywords, {{4, output.spectrum_point_x}, {5, output.spectrum_point_y}});
  // check_files quotes logicals 3 and 11 and text 20 by number to name the keyword in its
  // messages, so a renumbering has to be made there as well.
  bind_logicals(keywords, {{3, output.write_global_result}, {11, output.validation}});
  bind_texts(keywords, {{1, output.title, cut_to(title_length)},
                        {2, output.graphic_variables, cut_to(72)},
                        {20, output.global_result_format, binary_code()}});
}

// Both spectra share one structure, but only the initial one gets a min_spectrum_value here.
void bind_spectra(const Keywords& keywords, SpectrumParameters& initial, SpectrumParameters& boundary) {
  bind_integers(keywords, {{15, initial.type}, {37, initial.spreading}, {33, boundary.type}, {39, boundary.spreading}});
  bind_reals(keywords, {{18, initial.hm0, at_least(0)},
                        {19, initial.peak_frequency},
                        {20, initial.peak_factor},
                        {21, initial.sigma_a},
                        {22, initial.sigma_b},
                        {23, initial.phillips_constant},
                        {24, initial.fetch},
                        {25, initial.max_peak_frequency},
                        {26, initial.main_direction_1},
                        {27, initial.spread_1},
                        {28, initial.main_direction_2},
                        {29, initial.spread_2},
                        {30, initial.weight_factor},
                        {32, initial.min_spectrum_value}});
  // The boundary numbers are not the initial ones plus a constant: hm0 goes from 18 to 52 (34
  // more), sigma_a from 21 to 54 (33 more), and peak_factor from 20 to 64, at the end of the list.
  bind_reals(keywords, {{52, boundary.hm0, at_least(0)},
                        {53, boundary.peak_frequency},
                        {54, boundary.sigma_a},
                        {55, boundary.sigma_b},
                        {56, boundary.phillips_constant},
                        {57, boundary.fetch},
                        {58, boundary.max_peak_frequency},
                        {59, boundary.main_direction_1},
                        {60, boundary.spread_1},
                        {61, boundary.main_direction_2},
                        {62, boundary.spread_2},
                        {63, boundary.weight_factor},
                        {64, boundary.peak_factor}});
}

void bind_forcing(const Keywords& keywords, ForcingSettings& forcing) {
  bind_integers(keywords, {{12, forcing.current_file.format},
                           {13, forcing.wind_file.format},
                           {17, forcing.stationary_record},
                           {34, forcing.tide_update_period},
                           {35, forcing.tide_file.format}});
  // Units and shifts follow the order current, tide, wind, and each shift is numbered 3 above its
  // unit: 82 and 85 belong to the tide.
  bind_reals(keywords, {{46, forcing.water_level},
                        {66, forcing.uniform_wind_x},
                        {67, forcing.uniform_wind_y},
                        {81, forcing.current_file.time_unit},
                        {82, forcing.tide_file.time_unit},
                        {83, forcing.wind_file.time_unit},
                        {84, forcing.current_file.time_shift},
                        {85, forcing.tide_file.time_shift},
                        {86, forcing.wind_file.time_shift}});
  // forcing.wind decides more than the forcing: without it check_sources switches the wind input
  // off, and check_files passes it on when it checks the global spectrum.
  bind_logicals(keywords, {{6, forcing.stationary_current},
                           {7, forcing.wind},
                           {8, forcing.current_input_flag},
                           {10, forcing.stationary_wind},
                           {12, forcing.tide}});
  bind_texts(keywords, {{19, forcing.current_file.binary, binary_code()},
                        {29, forcing.wind_file.binary, binary_code()},
                        {37, forcing.tide_file.binary, binary_code()},
                        {45, forcing.variable_names, cut_to(variable_length)}});
}

void bind_diffraction(const Keywords& keywords, DiffractionSettings& diffraction) {
  // The value of optder is provisional: check_diffraction may replace it in a parallel run.
  bind_integers(keywords, {{45, diffraction.option}, {46, diffraction.start_step}, {48, diffraction.optder}});
  bind_reals(keywords, {{80, diffraction.threshold}});
  bind_logicals(keywords, {{15, diffraction.filter}});
}

void bind_wind_input(const Keywords& keywords, WindInputSettings& wind) {
  bind_integers(keywords, {{8, wind.svent}, {31, wind.linear_growth}});
  bind_reals(keywords, {{10, wind.air_density},
                        {12, wind.beta_max},
                        {13, wind.von_karman},
                        {14, wind.charnock},
                        {15, wind.wave_age_shift},
                        {16, wind.wind_height},
                        {17, wind.drag_coef},
                        {69, wind.wind3_coef_a},
                        {70, wind.wind3_coef_b},
                        {71, wind.wind3_coef_c},
                        {72, wind.wind3_coef_d}});
}

void bind_dissipation(const Keywords& keywords, WhitecappingSettings& whitecaps, BottomFrictionSettings& friction) {
  bind_integers(keywords, {{9, whitecaps.option}, {10, friction.option}});
  // whitecap_coef with whitecap_delta, and background_coef with background_delta, are two pairs
  // for the same mean steepness formula: the first for whitecapping by that formula alone, the
  // second for the part of the saturation formula that acts below its threshold.
  bind_reals(keywords, {{7, friction.coefficient},
                        {8, whitecaps.whitecap_coef},
                        {9, whitecaps.whitecap_delta},
                        {73, whitecaps.saturation_coef},
                        {74, whitecaps.saturation_threshold},
                        {75, whitecaps.background_coef},
                        {76, whitecaps.background_delta}});
}

void bind_transfers(const Keywords& keywords, QuadrupletSettings& quadruplets, TriadSettings& triads) {
  // The quadrature settings are nested in those of the quadruplets; the reference makes the rows
  // below write into them directly.
  QuadratureSettings& gqm = quadruplets.gqm;
  bind_integers(keywords,
                {{11, quadruplets.option}, {32, triads.option}, {42, gqm.iq_om1}, {43, gqm.ntheta}, {44, gqm.nomega}});
  // angle_min and angle_max are still in degrees after this call; convert_angles turns them into
  // radians.
  bind_reals(keywords, {{45, quadruplets.dia_lambda},
                        {47, triads.alpha},
                        {48, triads.freq_factor},
                        {49, triads.broadening},
                        {50, triads.angle_min},
                        {51, triads.angle_max},
                        {77, gqm.spectrum_cut},
                        {78, gqm.global_cut},
                        {79, gqm.local_cut}});
}

void bind_breaking(const Keywords& keywords, BreakingSettings& breaking) {
  // Each formula has its own ifcar, the characteristic frequency it works with;
  // breaking_frequency_choice returns the one that belongs to the chosen option.
  bind_integers(keywords, {{19, breaking.option},
                           {20, breaking.fraction.qb_method},
                           {21, breaking.fraction.hm_method},
                           {22, breaking.fraction.ifcar},
                           {23, breaking.weighted.weighting},
                           {24, breaking.weighted.ifcar},
                           {25, breaking.weibull.exponent},
                           {26, breaking.weibull.shape},
                           {27, breaking.weibull.ifcar},
                           {28, breaking.excess.ifcar},
                           {29, breaking.substeps}});
  // Mind the order: in the fraction group gamma2 (34) comes before gamma (35), in the Weibull
  // group gamma (39) comes before gamma2 (40). The two gamma2 also differ in use: the first limits
  // the wave steepness, the second is the height to depth ratio at which the distribution becomes
  // infinitely narrow.
  bind_reals(keywords, {{33, breaking.fraction.alpha},
                        {34, breaking.fraction.gamma2},
                        {35, breaking.fraction.gamma},
                        {36, breaking.weighted.b},
                        {37, breaking.weighted.gamma},
                        {38, breaking.weibull.alpha},
                        {39, breaking.weibull.gamma},
                        {40, breaking.weibull.gamma2},
                        {41, breaking.excess.coefficient},
                        {42, breaking.excess.threshold},
                        {43, breaking.hm0_depth_ratio},
                        {44, breaking.dt_ratio}});
}

void bind_sources(const Keywords& keywords, SourceSettings& sources) {
  bind_integers(keywords, {{14, sources.subiterations, at_least(1)}, {30, sources.limiter}, {47, sources.diaghf}});
  // cimpli carries no rule because a value outside 0 to 1 does not stop the run: check_sources
  // reports it and puts 0.5 in its place.
  bind_reals(keywords, {{68, sources.cimpli}});
  bind_logicals(keywords, {{1, sources.source_terms}});
  bind_wind_input(keywords, sources.wind_input);
  bind_dissipation(keywords, sources.whitecapping, sources.bottom_friction);
  bind_transfers(keywords, sources.quadruplets, sources.triads);
  bind_breaking(keywords, sources.breaking);
}

// Must run exactly once, after the general settings, the spectra and the sources are bound: a
// second pass would scale the angles again. The spreads are left as read.
void convert_angles(WaveSettings& settings) {
  for (double* angle : {&settings.initial_spectrum.main_direction_1, &settings.initial_spectrum.main_direction_2,
                        &settings.boundary_spectrum.main_direction_1, &settings.boundary_spectrum.main_direction_2,
                        &settings.sources.triads.angle_min, &settings.sources.triads.angle_max}) {
    *angle *= radians_per_degree;
    // The subtraction is done in radians, so it has to follow the scaling. It swaps an angle
    // counted counterclockwise from the x axis for one counted clockwise from the y axis: 30
    // degrees becomes 0.524, then 1.571 - 0.524 = 1.047, which is 60 degrees.
    if (settings.trigonometric_convention) *angle = half_pi - *angle;
  }
}

}  // namespace

void bind_wave_files(const Keywords& keywords, WaveFiles& files) {
  using enum WaveFile;
  // The number in a row is not the slot of the file: odkfon has slot 3 in WaveFile but number 7
  // here, while 3 stands in the row of odkgeo.
  bind_files(keywords, files,
             {{odkgeo, "ODKGEO", 3, 39},
              {odkcli, "ODKCLI", 6},
              {odkfon, "ODKFON", 7},
              {odkres, "ODKRES", 8, 40},
              {odkleo, "ODKLEO", 9, 44},
              {odkspe, "ODKSPE", 50},
              {odkpre, "ODKPRE", 10, 41},
              {odkrbi, "ODKRBI", 11},
              {odkref, "ODKREF", 34, 42},
              {odkcob, "ODKCOB", 12},
              {odkcof, "ODKCOF", 13},
              {odkveb, "ODKVEB", 31},
              {odkvef, "ODKVEF", 32},
              {odkmab, "ODKMAB", 35},
              {odkmaf, "ODKMAF", 36},
              {odkbi1, "ODKBI1", 14, 43},
              {odkfo1, "ODKFO1", 15},
              {odkpar, "ODKPAR", 33}});
}

WaveSettings wave_settings_from(const Keywords& keywords) {
  WaveSettings settings;
  bind_general(keywords, settings);
  bind_output(keywords, settings.output);
  bind_spectra(keywords, settings.initial_spectrum, settings.boundary_spectrum);
  bind_forcing(keywords, settings.forcing);
  bind_diffraction(keywords, settings.diffraction);
  bind_sources(keywords, settings.sources);
  // Comes last because it needs the angles and trigonometric_convention, which different bind
  // functions supply.
  convert_angles(settings);
  return settings;
}

}  // namespace quirval::waves
