/*
 * Reads a table of values against time and interpolates its columns linearly. The constructor
 * reads a line of names, a line of units and then the data, in that order, since the names fix how
 * many values a row must have. Each `TimeSeriesKind` supplies the messages and name length for one
 * sort of file. `value` first lets `move_to` find the interval around the time, and remembers that
 * interval and the last request for the next call.
 */
#include "frame/text/time_series.h"

#include <cmath>

#include "frame/stop.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"

namespace quirval {
namespace {

// Serves both as the margin around an interval and as the test for a repeated request.
constexpr double time_tolerance = 0.001;  // s

constexpr Text bad_boundaries_line{
    .fr =
        "ERREUR DE LECTURE SUR LE FICHIER DES FRONTIERES\nLIQUIDES A LA LIGNE DE DONNEES : {}\n"
        "(COMMENTAIRES NON COMPTES)",
    .en = "READING ERROR ON THE LIQUID BOUNDARIES FILE\nAT LINE OF DATA : {}\n(COMMENTS EXCLUDED)"};
constexpr Text beyond_boundaries_file{.fr = "T={} HORS LIMITES\nDU FICHIER DES FRONTIERES LIQUIDES",
                                      .en = "T={} OUT OF RANGE\nOF THE FILE OF LIQUID BOUNDARIES"};
constexpr Text boundaries_summary{.fr = "LE FICHIER DES FRONTIERES LIQUIDES CONTIENT\n{} LIGNES AVEC :",
                                  .en = "THE LIQUID BOUNDARIES FILE CONTAINS\n{} LINES WITH:"};

// Looks at the English text alone, so an optional message must have one to be said at all.
bool is_given(const Text& text) { return !text.en.empty(); }

/// The next line that is not a comment. Unlike a data line it may be blank.
std::string_view heading_line(TextInput& file, const TimeSeriesKind& kind) {
  // A blank line is taken as a heading, so one before the names leads to the message about the
  // missing T, whereas one in place of the units is accepted.
  while (const auto line = file.try_line())
    if (!line->starts_with('#')) return *line;
  if (is_given(kind.bad_header)) say("{}\n{}", kind.bad_header.str(), file.last_line());
  file.fail_read(ReadStatus::end_of_file);
}

}  // namespace

const TimeSeriesKind liquid_boundaries_series{
    .no_time_column = {.fr = "LA PREMIERE VARIABLE DOIT ETRE LE TEMPS T\nDANS LE FICHIER DES FRONTIERES LIQUIDES\n"
                             "AUTRE CAUSE POSSIBLE :\nIL Y A DES TABULATIONS DANS LE FICHIER\n"
                             "CHANGER LES TABULATIONS EN ESPACES",
                       .en = "FIRST VALUE MUST BE TIME, DENOTED T\nIN FILE OF LIQUID BOUNDARIES\n"
                             "OTHER POSSIBLE CAUSE:\nTHERE ARE TABS IN THE FILE\nCHANGE TABS INTO SPACES"},
    .bad_header = {.fr = "ERREUR DE LECTURE DANS LE\nFICHIER DES FRONTIERES LIQUIDES\n"
                         "SANS DOUTE UN PROBLEME DE FORMAT DE FICHIER\n"
                         "RETOURS CHARRIOTS WINDOWS SUR UNIX OU LINUX ?\nLIGNE FAUTIVE :",
                   .en = "READ ERROR IN THE\nLIQUID BOUNDARIES FILE\nPROBABLY A PROBLEM OF FORMAT\n"
                         "ANY WINDOWS CARRIAGE RETURNS ON UNIX OR LINUX ?\nGUILTY LINE:"},
    .bad_data_line = bad_boundaries_line,
    .out_of_range = beyond_boundaries_file,
    .range_advice = {.fr = "NOMBRE DE LIGNES : {}\nSUR CERTAINS COMPILATEURS\nIL FAUT AJOUTER UNE LIGNE VIDE\n"
                           "A LA FIN DU FICHIER",
                     .en = "NUMBER OF LINES : {}\nSOME COMPILERS REQUIRE AN\nEMPTY LINE AT THE END OF THE FILE"},
    .summary = boundaries_summary,
    .echo = {.fr = "FRONTIERE LIQUIDE : {A9}={}", .en = "LIQUID BOUNDARY: {A9}={}"},
};

// Gives no text of its own for a bad heading, range advice or summary.
const TimeSeriesKind sources_series{
    .no_time_column = {.fr = "LA PREMIERE VARIABLE DOIT ETRE LE TEMPS T\nDANS LE FICHIER DES SOURCES",
                       .en = "FIRST VALUE MUST BE TIME, DENOTED T\nIN SOURCES FILE"},
    .bad_data_line = {.fr = "ERREUR DE LECTURE SUR LE FICHIER DES SOURCES\nA LA LIGNE DE DONNEES : {}\n"
                            "(COMMENTAIRES NON COMPTES)",
                      .en = "READING ERROR ON THE SOURCES FILE\nAT LINE OF DATA : {}\n(COMMENTS EXCLUDED)"},
    .out_of_range = {.fr = "T={} HORS LIMITES\nDU FICHIER DES SOURCES", .en = "T={} OUT OF RANGE\nOF THE SOURCES FILE"},
    .echo = {.fr = "SOURCES : {A9}={}", .en = "SOURCES : {A9}={}"},
};

// Names are cut or padded to 8 characters, both when read and when looked up, so two names that
// differ only further on are the same. No echo is set for these series.
const TimeSeriesKind sediment_boundaries_series{
    .name_length = 8,
    .no_time_column = {.fr = "LA PREMIERE VARIABLE DOIT ETRE LE TEMPS T\nDANS LE FICHIER DES FRONTIERES LIQUIDES",
                       .en = "FIRST VALUE MUST BE TIME, DENOTED T\nIN FILE OF LIQUID BOUNDARIES"},
    .bad_header = {.fr = "ERREUR DE LECTURE DANS LE\nFICHIER DES CONC SUR FRONTIERES LIQUIDES\n"
                         "SANS DOUTE UN PROBLEME DE FORMAT DE FICHIER\n"
                         "RETOURS CHARRIOTS WINDOWS SUR UNIX OU LINUX ?\nLIGNE FAUTIVE :",
                   .en = "READ ERROR IN THE\nLIQUID BOUNDARIES FILE FOR CONC\nPROBABLY A PROBLEM OF FORMAT\n"
                         "ANY WINDOWS CARRIAGE RETURNS ON UNIX OR LINUX ?\nGUILTY LINE:"},
    .bad_data_line = bad_boundaries_line,
    .out_of_range = beyond_boundaries_file,
    .summary = boundaries_summary,
};

// Rewinds first, so it does not matter how far the file was read before.
TimeSeriesTable::TimeSeriesTable(TextInput& file, const TimeSeriesKind& kind) : kind_(kind) {
  file.rewind();
  read_names(file);
  heading_line(file, kind_);  // the units
  read_data(file);

  if (!is_given(kind_.summary)) return;
  say(kind_.summary, line_count());
  std::string all_names;
  for (const std::string& name : names_) all_names += name + ' ';
  write_listing(trimmed_right(all_names));
}

void TimeSeriesTable::read_names(TextInput& file) {
  const std::vector<std::string_view> words = split_words(heading_line(file, kind_));
  // The name must be a capital T standing alone. It is not stored, so column 0 is the first one
  // after the time.
  if (words.empty() || words.front() != "T") fail(kind_.no_time_column);
  for (const std::string_view word : std::span(words).subspan(1)) names_.push_back(padded(word, kind_.name_length));
}

void TimeSeriesTable::read_data(TextInput& file) {
  std::vector<double> row(names_.size());
  // Comments are skipped before each test of the end, so a comment after the last row is not read
  // as data.
  for (file.skip_comments(); !file.at_end(); file.skip_comments()) {
    double time = 0.0;
    // A row may run on over the following lines only if the call had a file; here it has none, so
    // a short row is an error, while further values are ignored.
    if (!parse_values(file.line(), time, row)) {
      say(kind_.bad_data_line, line_count());
      file.fail_read(ReadStatus::malformed);
    }
    // Equal times are allowed and describe a sudden step: the rows at 10 and 10 hold the values
    // before and after it.
    if (!times_.empty() && time < times_.back())
      fail({.fr = "FICHIER {}, LIGNE {} : LE TEMPS {} EST INFERIEUR AU PRECEDENT, {}",
            .en = "FILE {}, LINE {}: THE TIME {} IS EARLIER THAN THE ONE BEFORE, {}"},
           file.name(), file.line_number(), time, times_.back());
    times_.push_back(time);
    // Rows are stored one after another without their times; `value` relies on this layout.
    values_.insert(values_.end(), row.begin(), row.end());
  }
  // Interpolation needs at least one interval, hence two rows.
  if (line_count() < 2)
    fail({.fr = "FICHIER {} : IL FAUT AU MOINS DEUX LIGNES DE DONNEES, IL Y EN A {}",
          .en = "FILE {}: AT LEAST TWO LINES OF DATA ARE NEEDED, IT HAS {}"},
         file.name(), line_count());
}

std::optional<int> TimeSeriesTable::find_column(std::string_view name) const {
  const std::string wanted = padded(name, kind_.name_length);
  // Searches from the right, so of two columns with the same name the last one is found.
  for (int column = static_cast<int>(names_.size()) - 1; column >= 0; --column)
    if (names_[column] == wanted) return column;
  return std::nullopt;
}

bool TimeSeriesTable::interval_holds(int interval, double time) const {
  const double start = times_[interval];
  const double end = times_[interval + 1];
  // An interval of no length never holds, which keeps the division in `value` away from zero.
  return start < end && time >= start - time_tolerance && time <= end + time_tolerance;
}

void TimeSeriesTable::move_to(double time, int column) {
  // The present interval is kept while it holds, which saves the search when time advances in
  // small steps. At a shared end, the answer thus depends on where the table stood: with times 0,
  // 10, 10, 20, time 10 gives the value before the step from the first interval and the one after
  // it from the last.
  if (interval_holds(interval_, time)) return;
  // Starts again from the first interval, so time may also go backwards.
  for (int interval = 0; interval + 1 < line_count(); ++interval) {
    if (interval_holds(interval, time)) {
      interval_ = interval;
      return;
    }
  }
  // Reached when no interval holds the time; `column` serves only to name the series in the
  // message.
  say(kind_.out_of_range, time);
  if (!times_.empty())
    say({.fr = "LA COLONNE {} Y EST DONNEE DE T={} A T={} S", .en = "ITS COLUMN {} IS GIVEN FROM T={} TO T={} S"},
        trimmed(names_[column]), times_.front(), times_.back());
  if (is_given(kind_.range_advice)) say(kind_.range_advice, line_count());
  plante();
}

double TimeSeriesTable::value(int column, double time, bool listing_due) {
  move_to(time, column);
  // Between 10 and 20 s, time 12.5 gives 0.25, so values 4 and 8 give 5. Within the tolerance
  // theta may lie slightly below 0 or above 1, which extends the line a little past the interval.
  const double theta = (time - times_[interval_]) / (times_[interval_ + 1] - times_[interval_]);
  // With 3 columns, interval 2 and column 1 give place 7, and the next row has the same column at
  // place 10.
  const std::size_t first = interval_ * names_.size() + column;
  const double interpolated = (1.0 - theta) * values_[first] + theta * values_[first + names_.size()];

  // Only the latest request is remembered: with the listing due, asking for columns 0, 0 and 1 at
  // one time prints two lines, but 0, 1 and 0 prints three.
  const bool repeated = last_column_ == column && std::abs(time - last_time_) <= time_tolerance;
  if (listing_due && !repeated && is_given(kind_.echo)) say(kind_.echo, names_[column], interpolated);
  last_column_ = column;
  last_time_ = time;
  return interpolated;
}

}  // namespace quirval
