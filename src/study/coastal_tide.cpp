/*
 * Gives the tidal level at the boundary points of the coastal study as a sum of harmonic
 * constituents. The constructor of HarmonicTide reads the data file in its fixed order: head,
 * points, date. It then turns the date into nodal factors and arguments, which need the speeds
 * from the head. After that the object is a plain function of point and time, and the file is not
 * read again. The arrays share one order of constituents, so an index means the same in each.
 */
#include "study/coastal_tide.h"

#include <cmath>

#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "frame/text/text_output.h"

namespace quirval {
namespace {

using hydro::FlowFile;

// This order is the one of speed_, factor_ and argument_. The file counts it from 1, so its
// constituent 6 is M2 at index 5.
constexpr int constituent_count = 9;  // Q1, O1, P1, K1, N2, M2, S2, K2, MN4
constexpr int summed_count = 8;       // the last one has no amplitudes
// Equals the points that is_tidal accepts: 15 + 130.
constexpr int tidal_points = 145;
constexpr int field_width = 7;
constexpr double degree = 0.017453292;  // rad
constexpr double ramp_time = 2500.0;    // s

using Constituents = std::array<double, constituent_count>;

/// Boundary points 1 to 15 and 529 to 658.
bool is_tidal(int boundary_point) { return boundary_point < 15 || (boundary_point >= 528 && boundary_point < 658); }

template <class Range>
std::string fields(std::string_view pattern, const Range& values) {
  std::string text;
  for (const auto value : values) text += compose(pattern, value);
  return text;
}

/// A number in fixed columns. A blank field is 0, and one without a point has `decimals` implied ones.
double fixed_field(TextInput& file, std::string_view line, std::size_t field, int decimals) {
  // The minimum keeps substr from throwing on a short line, whose missing fields then count as
  // blank.
  const std::string_view text = trimmed(line.substr(std::min(field * field_width, line.size()), field_width));
  if (text.empty()) return 0.0;
  const std::optional<double> value = parse_real(text);
  if (!value) file.fail_read(ReadStatus::malformed);
  // With 3 decimals, 1234 gives 1.234, while 1.234 is taken as written.
  return contains_string(text, ".") ? *value : *value / std::pow(10.0, decimals);
}

// Both bounds are allowed. The callers size or index arrays with the result, so it must be checked
// before use.
int read_count(TextInput& file, int least, int most) {
  int count = 0;
  file.read(count);
  if (count < least || count > most)
    fail({.fr = "FICHIER {}, LIGNE {} : {} DOIT ETRE ENTRE {} ET {}",
          .en = "FILE {}, LINE {}: {} MUST BE BETWEEN {} AND {}"},
         file.name(), file.line_number(), count, least, most);
  return count;
}

class HarmonicTide {
 public:
  HarmonicTide(TextInput& file, TextOutput* echo) {
    say(">>>> READ AND PROCESS BOUNDARY TIDE DATA <<<<<<");
    file.rewind();
    // The head is an argument of read_points and so is read first, as it stands in the file.
    read_points(file, read_head(file, echo));
    DateTime date;
    file.read(date.year, date.month, date.day, date.hour, date.minute, date.second);
    say("INITIAL TIME {} {} {} {} {} {}", date.year, date.month, date.day, date.hour, date.minute, date.second);
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 0 || date.day > 366)
      file.fail_read(ReadStatus::malformed);
    // Needs speed_, which read_head has filled.
    start_at(date);
    say("PHASE ANGLE AT TIME ZERO + NODAL ANGLE (V+u)\n{}", fields("{F10.3}", argument_));
    say("NODAL FACTOR (fn)\n{}", fields("{F10.5}", factor_));
  }

  /// A point beyond those of the file has no constants: its level would stay at 0 while the rest of the boundary
  /// swings with the tide, so the run stops.
  double operator()(int point, double time) const {
    // Points count from 0 in the order of the file, hence the + 1 in the message.
    if (point >= given_points_)
      fail({.fr = "\nSL : POINTS DE MAREE EN NOMBRE INSUFFISANT\n     DANS LE FICHIER DE DONNEES FORMATE 1\n"
                  "     IL EN FAUT AU MOINS : {I6}",
            .en = "\nSL: MORE TIDAL POINTS ARE REQUIRED\n     IN THE FORMATTED DATA FILE 1\n"
                  "     AT LEAST {I6} MUST BE GIVEN"},
           point + 1);
    double level = 0.0;
    for (int k = 0; k < summed_count; ++k)
      level += factor_[k] * amplitude_[point][k] *
               std::cos((speed_[k] * time / 3600.0 + argument_[k] - phase_[point][k]) * degree);
    // The tide starts from rest: the level is 0 at time 0, half its value at 1250 s and complete
    // from 2500 s on.
    return level * std::min(time / ramp_time, 1.0);
  }

 private:
  /// One value for each column of the point lines.
  struct Columns {
    std::vector<int> constituent;  ///< from 1
    std::vector<double> amplitude_correction, phase_correction;
  };

  Columns read_head(TextInput& file, TextOutput* echo) {
    std::array<int, constituent_count> codes{};
    // Read to get past them and to echo them; the computation does not use them.
    file.read(codes);
    file.read(speed_);
    // Limited to 8, so that no column can stand for MN4, which the sum leaves out.
    const int count = read_count(file, 1, summed_count);
    Columns columns{std::vector<int>(count), std::vector<double>(count), std::vector<double>(count)};
    file.read(columns.constituent);
    // These numbers become array indexes in read_points, so a wrong one must stop here.
    for (const int place : columns.constituent)
      if (place < 1 || place > summed_count) file.fail_read(ReadStatus::malformed);
    file.read(columns.amplitude_correction);
    file.read(columns.phase_correction);
    if (echo != nullptr)
      echo->line("{}\n{}\n{I8}\n{}\n{}\n{}", fields("{I8}", codes), fields("{F8.3}", speed_), count,
                 fields("{I8}", columns.constituent), fields("{F8.3}", columns.amplitude_correction),
                 fields("{F8.3}", columns.phase_correction));
    return columns;
  }

  void read_points(TextInput& file, const Columns& columns) {
    const int count = read_count(file, 0, tidal_points);
    say(" NUMBER OF TIDAL BOUNDARY POINTS {}", count);
    // With 0 the file is accepted, but the first level asked for stops the run.
    given_points_ = count;
    const auto read_row = [&](Constituents& row, const std::vector<double>& corrections, int decimals) {
      const std::string_view line = file.line();
      // Field 0 of the line is skipped. The column's correction is added even to a blank field:
      // 1500 with a correction of 0.1 gives 1.6 m. A constituent without a column keeps the
      // amplitude 0 and adds nothing to the level.
      for (std::size_t k = 0; k < corrections.size(); ++k)
        row[columns.constituent[k] - 1] = fixed_field(file, line, k + 1, decimals) + corrections[k];
    };
    // A point takes two lines, first the amplitudes with 3 implied decimals, then the phases with
    // 2.
    for (int point = 0; point < count; ++point) {
      read_row(amplitude_[point], columns.amplitude_correction, 3);
      read_row(phase_[point], columns.phase_correction, 2);
    }
  }

  /// The minutes are dropped and the count of leap days keeps its fraction: phase corrections are fitted to this.
  void start_at(const DateTime& date) {
    // 12:45:30 counts as 12 hours.
    const double hours = std::trunc(date.hour + date.minute / 60.0 + date.second / 3600.0);
    // What follows uses this date, after its passage through centuries of 36525 days, and not the
    // one given.
    const DateTime start = centuries_to_date((julian_day_number(date) - 2415020.5 + hours / 24.0) / 36525.0);
    const double years = start.year - 1900;
    // Days since 1 January plus a quarter day for each year after 1901: 1 March 1990 gives 59 +
    // 0.25 × 89 = 81.25.
    const double days = julian_day_number(start) - julian_day_number({start.year, 1, 1}) + 0.25 * (years - 1.0);

    // Mean longitudes, in degrees, of the moon's node, the moon, the sun and the moon's perigee.
    const double node = 259.16 - 19.3282 * years - 0.053 * days;
    // The yearly rates cover 365 days less the whole turns: 13.1764 × 365 is about 4809.4, and 13
    // turns less leaves about 129.4. The leap days are therefore counted in days.
    const double s = 277.02 + 129.3848 * years + 13.1764 * days;
    const double h = 280.19 - 0.2387 * years + 0.9857 * days;
    const double p = 334.39 + 40.6625 * years + 0.1114 * days;
    const auto cosine = [&](int multiple) { return std::cos(multiple * node * degree); };
    const auto sine = [&](int multiple) { return std::sin(multiple * node * degree); };

    const double f_o1 = 1.009 + 0.187 * cosine(1) - 0.015 * cosine(2);
    const double f_k1 = 1.006 + 0.115 * cosine(1) - 0.009 * cosine(2);
    const double f_m2 = 1.0 - 0.037 * cosine(1);
    const double f_k2 = 1.024 + 0.286 * cosine(1) + 0.008 * cosine(2);
    // Q1 shares the factor of O1, and N2 that of M2. P1 and S2 have no nodal correction, and MN4
    // takes the product of its two parents.
    factor_ = {f_o1, f_o1, 1.0, f_k1, f_m2, f_m2, 1.0, f_k2, f_m2 * f_m2};

    const double o1 = 270.0 - 2.0 * s + h + 10.8 * sine(1) - 1.3 * sine(2) + 0.2 * sine(3);
    const double k1 = 90.0 + h - 8.9 * sine(1) + 0.7 * sine(2);
    const double m2 = 2.0 * (h - s) - 2.1 * sine(1);
    const double n2 = m2 - s + p;
    const double k2 = 2.0 * h - 17.7 * sine(1) + 0.7 * sine(2);
    // In the same order as factor_. The argument of MN4 is the sum of those of N2 and M2.
    argument_ = {o1 - s + p, o1, 270.0 - h, k1, n2, m2, 0.0, k2, n2 + m2};
    for (int k = 0; k < constituent_count; ++k) {
      // The longitudes above are those of the day, so the speed carries the argument on to the
      // starting hour: 350° at 15° per hour and hour 3 gives 395°, reduced to 35°.
      argument_[k] = std::fmod(argument_[k] + speed_[k] * start.hour, 360.0);
      // fmod keeps the sign, so −30 has to become 330.
      if (argument_[k] < 0.0) argument_[k] += 360.0;
    }
  }

  Constituents speed_{};                                                           ///< degrees per hour
  Constituents factor_{};                                                          ///< nodal factor f
  Constituents argument_{};                                                        ///< V + u at time 0, degrees
  // Has 145 rows however many the file gives. The rest stay at 0, which is why given_points_ is
  // checked.
  std::vector<Constituents> amplitude_ = std::vector<Constituents>(tidal_points);  ///< m
  // Copies the zeroed rows of amplitude_, which must therefore be declared before it.
  std::vector<Constituents> phase_ = amplitude_;                                   ///< degrees
  int given_points_ = 0;                                                           ///< that the file gives
};

}  // namespace

std::optional<hydro::StudyTide> read_coastal_tide(hydro::FlowFiles& files, const hydro::FlowSettings& settings) {
  const bool lists_tests = settings.estimation.wanted() &&
                           settings.estimation.identification_method == hydro::IdentificationMethod::list_of_tests;
  // The same file serves three uses, so its name alone does not show that it holds a tide.
  if (!files.is_named(FlowFile::q2dfo1) || settings.friction.friction_data || lists_tests) return std::nullopt;
  // Stays null without a results file, and read_head then skips the echo.
  TextOutput* echo = files.is_named(FlowFile::q2drfo) ? &files[FlowFile::q2drfo].text_output() : nullptr;
  return hydro::StudyTide{is_tidal, HarmonicTide(files[FlowFile::q2dfo1].text_input(), echo)};
}

}  // namespace quirval
