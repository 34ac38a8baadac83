/*
 * Writes the text file from which DELWAQ learns the times, the grid size and the names of the
 * binary files. write_delwaq_hyd() is the entry point and writes the sections from top to bottom
 * through small helpers that share one text output, so the order of the calls is the order in the
 * file. Keys are padded to a fixed width to line up the values. The dates come from the reference
 * date of the run plus the stamps in the extent, and a quantity that was not requested is listed
 * as `none`.
 */
#include "hydro/delwaq/description.h"

#include <chrono>

#include "frame/text/text_output.h"

namespace quirval::hydro {
namespace {

constexpr int line_width = 53;

// Gives year, month, day, hour, minute and second as 14 digits padded with zeros. The sum is made
// on a time point, so it carries over days, months and leap years: 7200 s after 23:00 on 28
// February 2000 gives 20000229010000. If the stamps count steps, each step is added as one second.
std::string date_field(const DateTime& origin, int seconds_after) {
  using namespace std::chrono;
  const sys_seconds instant = sys_days(year(origin.year) / origin.month / origin.day) + hours(origin.hour) +
                              minutes(origin.minute) + seconds(origin.second) + seconds(seconds_after);
  const year_month_day date(floor<days>(instant));
  const hh_mm_ss clock(instant - floor<days>(instant));
  return compose("{I4.4}{I2.2}{I2.2}{I2.2}{I2.2}{I2.2}", static_cast<int>(date.year()),
                 static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                 clock.minutes().count(), clock.seconds().count());
}

// Only warns; the file is still written. A signed 32-bit count of seconds ends at 2147483647, some
// 68 years, which is where the 1968 in the text comes from.
void warn_of_default_year() {
  say({.fr = " Avertissement grave :\n VOUS UTILISEZ L ANNEE DE REFERENCE PAR DEFAUT\n DE 1900 !!!\n"
             " PUISQUE LES TEMPS DE DELWAQ SONT COMPTES A\n PARTIR DE CETTE ANNEE ET S ETALENT SUR PLUS DE\n"
             " 68 ANS, VOUS NE POURREZ PAS EXECUTER\n APRES 1968 !!!\n SOLUTION :\n"
             " EDITEZ MANUELLEMENT LE FICHIER ~~~.hyd POUR\n MODIFIER TOUTES LES ANNEES MENTIONNEES DE\n"
             " 50 OU 100 ANS PLUS TARD !!!\n VOUS N AVEZ PAS BESOIN DE REFAIRE TOURNER\n L HYDRODYNAMIQUE !!!",
       .en = " Severe warning:\n YOU USE THE DEFAULT REFERENCE YEAR OF 1900!!!\n"
             " SINCE DELWAQ TIMES ARE COUNTED FROM THIS YEAR,\n AND SPAN AT MOST SOME 68 YEARS, YOU MAY NOT BE\n"
             " ABLE TO RUN BEYOND 1968!!!\n Remedy:\n MANUALLY EDIT THE ~~~.hyd FILE TO ADJUST ALL\n"
             " MENTIONED YEARS TO 50 OR 100 YEARS LATER!!!\n YOU NEED not RERUN THE HYDRODYNAMICS!!!"});
}

void write_padded(TextOutput& out, std::initializer_list<std::string_view> lines, int width = line_width) {
  for (const std::string_view line : lines) out.line("{}", padded(line, width));
}

// Fills exactly three quoted lines whatever the length of the title. One of 50 characters gives a
// line of 40, a line of 10 and a blank one; anything after 120 characters is dropped.
void write_title(TextOutput& out, std::string_view title) {
  constexpr std::size_t line_length = 40;
  write_padded(out, {"description"});
  for (std::size_t start = 0; start < 3 * line_length; start += line_length) {
    // Also keeps substr() from throwing, which it does when the start lies beyond the end of the
    // title.
    if (start < title.size())
      out.line("   '{}'", title.substr(start, line_length));
    else
      write_padded(out, {compose("   '{A36}'", "")});
  }
  write_padded(out, {"end-description"});
}

// The hydrodynamic and the conversion block get the same dates and interval; only their keys
// differ.
void write_times(TextOutput& out, const DateTime& origin, const DelwaqExtent& extent) {
  const auto write_span = [&](std::string_view reference_key, const std::string& prefix) {
    out.line("{A25}'{}'", reference_key, date_field(origin, 0));
    out.line("{A25}'{}'", prefix + "-start-time", date_field(origin, extent.start_time));
    out.line("{A25}'{}'", prefix + "-stop-time", date_field(origin, extent.stop_time));
    out.line("{A25}'{I14}'", prefix + "-timestep", extent.record_interval);
  };
  write_span("reference-time", "hydrodynamic");
  write_span("conversion-ref-time", "conversion");
}

// The flags passed here are the same settings by which DelwaqWriter chooses its optional series,
// so a file is named only if it has been filled. A new optional series needs its flag in both
// places.
void write_file_names(TextOutput& out, const FlowFiles& files, const DelwaqSettings& wanted) {
  const auto none = [&](std::string_view key) { write_padded(out, {compose("{A25}none", key)}); };
  const auto name = [&](std::string_view key, FlowFile file, bool written = true) {
    if (!written) return none(key);
    const std::string_view path = trimmed_right(files[file].file_path);
    // Drops the directories, with either kind of slash: `out/flow.vol` becomes `flow.vol`. Without
    // a slash find_last_of() returns npos, and adding 1 wraps to 0, which keeps the whole path.
    out.line("{A25}'{}'", key, path.substr(path.find_last_of("/\\") + 1));
  };
  using enum FlowFile;
  name("hydrodynamic-file", q2dgeo);
  none("aggregation-file");
  name("grid-indices-file", q2dgeo);
  name("grid-coordinates-file", q2dcli);
  name("volumes-file", q2ddl1);
  name("areas-file", q2ddl2);
  name("flows-file", q2ddl3);
  name("pointers-file", q2ddl6);
  name("lengths-file", q2ddl7);
  name("salinity-file", q2ddl4, wanted.delwaq_salinity);
  name("temperature-file", q2ddl8, wanted.delwaq_temperature);
  name("vert-diffusion-file", q2dl10, wanted.delwaq_diffusivity);
  name("velocity-file", q2ddl9, wanted.delwaq_velocity);
  name("surfaces-file", q2ddl5);
  for (const char* key : {"total-grid-file", "discharges-file", "chezy-coefficients-file", "shear-stresses-file",
                          "walking-discharges-file"})
    none(key);
}

}  // namespace

void write_delwaq_hyd(FlowFiles& files, const FlowSettings& settings, const DelwaqExtent& extent) {
  // Taken as the sign that no reference date was given, though a run that really starts from 1900
  // gets the warning too.
  if (settings.time.origin.year == 1900) warn_of_default_year();
  TextOutput& out = files[FlowFile::q2dl11].text_output();
  out.rewind();
  write_padded(out, {"task      full-coupling", "", "#", "# quirval data", "#", "", "geometry  finite-elements", "",
                     "horizontal-aggregation       no", "minimum-vert-diffusion-used  no",
                     "vertical-diffusion           calculated"});
  write_title(out, trimmed_right(settings.output.study_title));
  write_times(out, settings.time.origin, extent);

  out.line("grid-cells-first-direction {I6}", extent.cells);
  // The grid is unstructured, so this second dimension carries the number of exchanges, segments
  // and open points together.
  out.line("grid-cells-second-direction {I5} # nr of exchanges!", extent.exchanges);
  out.line("number-hydrodynamic-layers {I6}", 1);
  out.line("number-water-quality-layers{I6}", 1);
  write_file_names(out, files, settings.delwaq);

  write_padded(out, {"constant-dispersion", "   first-direction    0.0000", "   second-direction   0.0000",
                     "   third-direction    0.0000", "end-constant-dispersion"});
  // Both kinds of layer get a single layer with a thickness of 1. The loop variable is a
  // std::string because `"end-" + layers` would not compile with two character pointers.
  for (const std::string layers : {"hydrodynamic-layers", "water-quality-layers"})
    out.line("{A50}\n{F10.4}\n{A50}", layers, 1.0, "end-" + layers);
  write_padded(out, {"discharges", "end-discharges"});
}

}  // namespace quirval::hydro
