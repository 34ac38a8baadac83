/*
 * Reads four waves at each point of the file and combines them into depths and currents at the
 * boundary. The constructor checks the type of tide, turns the file into complex amplitudes and,
 * for a dated tide, fixes the equilibrium arguments at the origin and a first nodal factor.
 * bord_tide then gives each wave one factor, made of its angle, its sign and its nodal factor, and
 * leaves the sum and the calibration to ListedConstants. A schematic tide has no date: its
 * arguments stay 0, its nodal factor stays 1, and its phases are shifted while the file is read.
 */
#include "tides/listed/harmonic_tide.h"

#include <algorithm>

#include "frame/stop.h"
#include "frame/text/text_input.h"

namespace quirval::tides {
namespace {

/// The waves in the order of the file.
enum Wave { m2, s2, n2, m4, wave_count };

constexpr double full_turn = 2.0 * std::numbers::pi;
// The period of M4 is exactly half that of M2, so the two keep their relative phase however long
// the run.
constexpr double m2_period = 44714.0, s2_period = 43200.0, n2_period = 45570.0, m4_period = 22357.0;  // s
constexpr double m2_speed = 1.4051941913449e-4;  // rad/s, for the tide from coefficients

/// How each type of tide counts each wave.
constexpr std::array<std::array<double, wave_count>, 8> wave_signs{{{0, 0, 0, 0},
                                                                    {1, 1, 1, 1},
                                                                    {1, 1, 1, 1},
                                                                    {1, 1, 0, 1},
                                                                    {1, 0, 0, 1},
                                                                    {1, -1, 0, 1},
                                                                    {1, -1, -1, 1},
                                                                    {1, 1, 1, 1}}};

using FilePoint = std::array<ConstantsLine, wave_count>;

bool is_dated(TidalType type) { return type == TidalType::dated || type == TidalType::dated_coefficients; }
bool is_schematic(TidalType type) {
  return type >= TidalType::exceptional_spring && type <= TidalType::exceptional_neap;
}

Longitudes kvr_longitudes(double days) {
  const double t = days / days_per_century;
  return {.s = reduced_degrees((0.0011 * t + 481267.89) * t + 277.02),
          .h = reduced_degrees((0.0003 * t + 36000.77) * t + 280.19),
          .p = reduced_degrees((4069.04 - 0.0103 * t) * t + 334.39),
          .n = reduced_degrees((0.0021 * t - 1934.14) * t + 259.16)};
}

// The test on equal periods comes first, so with that option types 0, 1 and 7 stop here as well. A
// type that passes lies in 0 to 7, which makes it a valid row of wave_signs.
TidalType checked_type(int option, bool equal_periods) {
  const TidalType type{option};
  if (equal_periods && !is_schematic(type))
    fail({.fr = "OPTION PERIODES DE S2 ET N2 EGALES A DE M2\nMAUVAISE VALEUR POUR TIDALTYPE = {}\n"
                "ELLE DOIT ETRE COMPRISE ENTRE 1 ET 6\n(MAREE SCHEMATIQUE SEULEMENT)",
          .en = "OPTION PERIODS OF S2 AND N2 EQUAL TO M2\nUNEXPECTED VALUE FOR TIDALTYPE= {}\n"
                "IT MUST BE CHOSEN BETWEEN 1 AND 6\n(ONLY SCHEMATIC TIDE)"},
         option);
  if (type < TidalType::none || type > TidalType::dated_coefficients)
    fail({.fr = "MAUVAISE VALEUR POUR TIDALTYPE = {}\nELLE DOIT ETRE COMPRISE ENTRE 0 ET 7",
          .en = "UNEXPECTED VALUE FOR TIDALTYPE= {}\nIT MUST BE CHOSEN BETWEEN 0 AND 7"},
         option);
  return type;
}

/// Whether five more lines follow: a title and the four waves.
bool has_whole_point(TextInput& file) {
  if (file.at_end()) return false;
  int lines = 0;
  while (lines < 1 + wave_count && file.try_line()) ++lines;
  // Stepping back over the counted lines leaves the file where it was, so that read_points can
  // read them. A tail of fewer than five lines ends the list of points without an error.
  for (int line = 0; line < lines; ++line) file.backspace();
  return lines == 1 + wave_count;
}

/// Without a tide the points are only counted.
std::vector<FilePoint> read_points(TextInput& file, TidalType type) {
  std::vector<FilePoint> points;
  while (has_whole_point(file)) {
    file.skip_lines();
    for (ConstantsLine& line : points.emplace_back()) {
      // The line is taken from the file and parsed even without a tide, which keeps the count of
      // points in step; only then is a malformed line let through.
      if (parse_values(file.line(), line) || type == TidalType::none) continue;
      say({.fr = "BORD_TIDE: FICHIER DES CONSTANTES HARMONIQUES\nERREUR DE LECTURE AU POINT {}",
           .en = "BORD_TIDE: HARMONIC CONSTANTS FILE\nREAD ERROR AT POINT {}"},
          points.size());
      file.fail_read(ReadStatus::malformed);
    }
  }
  return points;
}

/// The level phases at the reference point, degrees. M4 stays locked to M2, so that the tide keeps its asymmetry.
std::array<double, wave_count> reference_phases(std::span<const FilePoint> points, std::optional<int> chosen) {
  if (points.empty()) return {};
  // By default, 10 points give index 4, and a single point gives max(-1, 0) = 0.
  const FilePoint& reference = points[chosen.value_or(std::max(static_cast<int>(points.size()) / 2 - 1, 0))];
  // With M2 at 200 degrees and M4 at 150, the reference for M4 is 400 - 360 = 40. At the reference
  // point M4 then starts at 40 - 150 = -110 degrees, while M2, S2 and N2 start at 0.
  return {reference[m2][1], reference[s2][1], reference[n2][1], std::fmod(2.0 * reference[m2][1], 360.0)};
}

/// a cos θ + b sin θ is the real part of (a − ib) e^(iθ).
void set_coefficients(TidalConstants& constants, int point, int wave, const ConstantsLine& line) {
  constants.level[point][wave] = {line[0], -line[1]};
  constants.u[point][wave] = {line[2], -line[3]};
  constants.v[point][wave] = {line[4], -line[5]};
}

ListedConstants read_constants(TextInput& file, TidalType type, std::optional<int> reference_point,
                               std::span<const int> bndcol, const Calibration& calibration) {
  // The colour ranges head the file and their constructor rewinds it, so they have to be read
  // before the points.
  const ColourRanges ranges(file);
  const std::vector<FilePoint> points = read_points(file, type);
  // For the other types the reference phases are 0 and the lags of the file stand as they are.
  const auto reference = is_schematic(type) ? reference_phases(points, reference_point) : std::array<double, 4>{};
  TidalConstants constants(static_cast<int>(points.size()), wave_count);
  for (int point = 0; point < std::ssize(points); ++point)
    for (int wave = 0; wave < wave_count; ++wave) {
      if (type == TidalType::dated_coefficients)
        set_coefficients(constants, point, wave, points[point][wave]);
      else
        set_wave(constants, point, wave, points[point][wave], reference[wave]);
    }
  return {ranges, std::move(constants), bndcol, calibration};
}

}  // namespace

AstroArguments astro_arguments(const DateTime& date) {
  const double days = days_since_1900(date);
  const Longitudes sky = kvr_longitudes(days);
  // The nodal phase in degrees, at most 2.1 either way. M2 and N2 share it as their constant, and
  // S2 has none. It is fixed at the given date, so it does not follow the run.
  const double u = -2.1 * std::sin(sky.n * radians_per_degree);
  const auto radians = [&](const Argument& argument) {
    return reduced_degrees(argument.at(solar_hour_angle(days), sky)) * radians_per_degree;
  };
  return {.m2 = radians({.t = 2, .s = -2, .h = 2, .constant = u}),
          .n2 = radians({.t = 2, .s = -3, .h = 2, .p = 1, .constant = u}),
          .s2 = radians({.t = 2})};
}

double nodal_factor_m2(const DateTime& origin, double seconds, NodalFactorMode mode) {
  // The middle of the year is 182 days after 1 January of the origin's year; `seconds` has no
  // effect in that mode.
  const double days = mode == NodalFactorMode::mid_year ? days_since_1900({origin.year, 1, 1}) + 182.0
                                                        : days_since_1900(origin, seconds);
  // Ranges from 0.963, with the node at 0 degrees, to 1.037, with the node at 180.
  return 1.0 - 0.037 * std::cos(kvr_longitudes(days).n * radians_per_degree);
}

// type_ is declared before constants_ and so is set first; reading the file depends on it.
HarmonicTide::HarmonicTide(TextInput& file, const TideSettings& settings, const TideClock& clock,
                           std::span<const int> bndcol, const HarmonicOptions& options)
    : type_(checked_type(settings.tidal_bc_option, options.equal_periods)),
      options_(options),
      origin_(clock.origin),
      constants_(read_constants(file, type_, options.reference_point, bndcol, calibration_of(settings))) {
  if (!is_dated(type_)) return;
  arguments_ = astro_arguments(origin_);
  // Taken one step before the clock's time. In the every_call mode bord_tide replaces it before it
  // is used.
  nodal_factor_ = nodal_factor_m2(origin_, clock.time - clock.time_step, options.nodal_factor_mode);
}

std::array<double, 4> HarmonicTide::angles_at(double time) const {
  const auto turned = [&](double period) { return full_turn * time / period; };
  std::array<double, wave_count> angles{
      turned(m2_period) + arguments_.m2, turned(options_.equal_periods ? m2_period : s2_period) + arguments_.s2,
      turned(options_.equal_periods ? m2_period : n2_period) + arguments_.n2, turned(m4_period) + 2.0 * arguments_.m2};
  // This type takes M2 from its angular speed, so M4 has to be set again to remain twice M2. S2
  // and N2 keep the angles found above.
  if (type_ == TidalType::dated_coefficients) {
    angles[m2] = m2_speed * time + arguments_.m2;
    angles[m4] = 2.0 * angles[m2];
  }
  return angles;
}

const BoundaryTide& HarmonicTide::bord_tide(double time, const BoundaryView& boundary) {
  // Nothing is evaluated here, so the factors and the boundary types play no part.
  if (type_ == TidalType::none) return constants_.last();
  if (is_dated(type_) && options_.nodal_factor_mode == NodalFactorMode::every_call)
    nodal_factor_ = nodal_factor_m2(origin_, time, options_.nodal_factor_mode);

  const std::array<double, wave_count> angles = angles_at(time);
  // In the order of Wave. With f = 1.037, M2 and N2 grow by 3.7 % and M4 by about 7.5 %, while S2
  // is unchanged.
  const std::array<double, wave_count> nodal{nodal_factor_, 1.0, nodal_factor_, nodal_factor_ * nodal_factor_};
  std::array<Complex, wave_count> plain, modulated;
  for (int wave = 0; wave < wave_count; ++wave) {
    // A sign of 0 drops the wave, and -1 shifts it by half a turn: in a neap tide S2 is lowest at
    // the reference point at time 0, just when M2 is highest.
    plain[wave] = wave_signs[static_cast<int>(type_)][wave] * std::polar(1.0, angles[wave]);
    modulated[wave] = nodal[wave] * plain[wave];
  }
  // For the tide from coefficients the nodal factors act on the level alone; the currents take the
  // bare waves.
  return constants_.evaluate(boundary, modulated, type_ == TidalType::dated_coefficients ? plain : modulated);
}

}  // namespace quirval::tides
