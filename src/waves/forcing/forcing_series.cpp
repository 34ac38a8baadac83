/*
 * Reads a current, a depth or a wind from a file and gives its values at the mesh points. `lecdon`
 * takes one record for a constant forcing. For one that varies, `lecdoi` finds the two records
 * that bracket the first time, and `noudon` moves this bracket forward when needed; both then
 * interpolate. They share `records_` and the `found` marks of `slots_`, which decide what is read,
 * reported and handed out, so `lecdoi` must come before `noudon`.
 */
#include "waves/forcing/forcing_series.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/mesh.h"

namespace quirval::waves {
namespace {

/// What sets the kinds of forcing apart.
struct KindTraits {
  std::string_view word;
  // Pointers to members let one class pick the settings and the study's reader of its own kind out
  // of the common structures.
  ForcingFileSettings ForcingSettings::*options;
  UserReader ForcingHooks::*user_reader;
  Text no_user_reader;
};

constexpr std::string_view no_maruti =
    "  VOUS FAITES APPEL A LA PROCEDURE MARUTI\n    (FORMAT DU FICHIER DES MAREES = 4)\n"
    "     MAIS VOUS NE L'AVEZ PAS MODIFIEE";

// `traits` uses the value of the kind as an index, so the rows must stand in the order of the
// enumerators of `ForcingKind`.
constexpr KindTraits kinds[] = {
    {"COURANT",
     &ForcingSettings::current_file,
     &ForcingHooks::couuti,
     {.fr = "  VOUS FAITES APPEL A LA PROCEDURE COUUTI\n     MAIS VOUS NE L'AVEZ PAS MODIFIEE",
      .en = "       YOU CALL THE SUBROUTINE COUUTI\n       BUT YOU DID NOT MODIFIED IT"}},
    {"HAUTEUR", &ForcingSettings::tide_file, &ForcingHooks::maruti, {no_maruti, no_maruti}},
    {"VENT   ",
     &ForcingSettings::wind_file,
     &ForcingHooks::venuti,
     {.fr = "  VOUS FAITES APPEL A LA PROCEDURE VENUTI\n    (FORMAT DU FICHIER DES VENTS = 4)\n"
            "     MAIS VOUS NE L'AVEZ PAS MODIFIEE",
      .en = "      YOU ARE CALLING SUBROUTINE VENUTI\n            (WINDS FILE FORMAT = 4)\n"
            "           BUT YOU DID NOT MODIFY IT"}},
};

const KindTraits& traits(ForcingKind kind) { return kinds[static_cast<int>(kind)]; }

template <class... Values>
[[noreturn]] void fail_between_rules(int width, const Text& message, const Values&... values) {
  const std::string rule(width, '*');
  fail("{}\n{}\n{}", rule, compose(message.str(), values...), rule);
}

// `find_variables` compares whole names, blanks included, so the study's names and the default
// ones get the same padding.
std::string padded(std::string_view name) { return compose("{A32}", name); }

std::string_view without_unit(std::string_view name) {
  name = name.substr(0, name_length);
  // For a name that is all blank, `find_last_not_of` gives `npos`, which wraps to 0 when 1 is
  // added, and the result is empty.
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

}  // namespace

ForcingSeries::ForcingSeries(ForcingKind kind, FileDescriptor& file, const FeMesh& mesh, const WaveSettings& settings,
                             const ForcingHooks& hooks)
    : kind_(kind),
      file_(file),
      mesh_(mesh),
      settings_(settings),
      options_(settings.forcing.*traits(kind).options),
      user_reader_(hooks.*traits(kind).user_reader) {
  const auto slot = [&](int user_name, std::string_view default_name, Need need) {
    return Slot{padded(settings.forcing.variable_names[user_name]), padded(default_name), need};
  };
  if (kind == ForcingKind::wind) {
    slots_[0] = slot(2, "WIND ALONG X    M/S", Need::required);
    slots_[1] = slot(3, "WIND ALONG Y    M/S", Need::required);
  } else {
    // A file of currents may also hold the depth, which is used if it is there and not missed if
    // it is not.
    slots_[depth_slot] = slot(4, "WATER DEPTH     M", kind == ForcingKind::depth ? Need::required : Need::optional);
  }
  if (kind == ForcingKind::current) {
    slots_[0] = slot(0, "VELOCITY U      M/S", Need::required);
    slots_[1] = slot(1, "VELOCITY V      M/S", Need::required);
  }
  // Only the slots that this kind can use get storage. It starts at zero, so an optional variable
  // that is not found stays zero in both records.
  for (int j = 0; j < 3; ++j)
    if (slots_[j].need != Need::none) records_.earlier[j] = records_.later[j] = std::vector(mesh.npoin, 0.0);
}

/// Names each variable that was read. `when` ends the line.
template <class... Values>
void ForcingSeries::report(const Text& when, const Values&... values) const {
  for (int j = 0; j < 3; ++j) {
    if (!slots_[j].found) continue;
    say({.fr = "VARIABLE {} LUE ({} OU {}){}", .en = "VARIABLE {} READ ({} OR {}){}"}, j + 1,
        without_unit(slots_[j].user_name), without_unit(slots_[j].default_name), compose(when.str(), values...));
  }
}

void ForcingSeries::lecdon(const ForcingFields& fields) {
  if (options_.format == ForcingFormat::user) {
    if (kind_ == ForcingKind::depth) fail({.fr = "LE TYPE DE DONNEES A LIRE EST INCONNU", .en = "UNKNOWN DATA"});
    // A constant forcing has no time of its own, so the reader is asked for time 0 and its earlier
    // record is used.
    call_user_reader(0.0);
  } else if (options_.format == ForcingFormat::morevan) {
    const MorevanHeader& header = open_native();
    say({.fr = "{}\nLECDON : LECTURE DU FICHIER QUIRVAL\n         NOMBRE DE POINTS   : {}",
         .en = "{}\nLECDON : READING OF QUIRVAL DATA FILE\n         NUMBER OF POINTS   : {}"},
        std::string(53, '-'), header.npoin);
    // Values are taken over point by point, so a file made on another mesh cannot be used.
    if (header.npoin != mesh_.npoin)
      fail(
          {.fr = "\nLECDON : LE MAILLAGE DU\nFICHIER DES COURANTS {} ({} POINTS) EST\nDIFFERENT DE CELUI DU FICHIER DE "
                 "GEOMETRIE ({} POINTS)\n",
           .en =
               "\nLECDON: THE MESH OF THE CURRENTS FILE {} ({} POINTS)\nIS DIFFERENT FROM THE GEOMETRY FILE ({} POINTS)\n"},
          reader_->file().name(), header.npoin, mesh_.npoin);
    // The setting counts records from 1 and the reader from 0: 3 becomes 2, while 0 or a negative
    // number gives the first record.
    const int step = std::max(settings_.forcing.stationary_record, 1) - 1;
    const double time = reader_->time(step);
    say({.fr = "         TITRE DU CAS QUIRVAL :\n           {}\n         TEMPS DE QUIRVAL : {}",
         .en = "         TITLE OF QUIRVAL CASE :\n           {}\n         TIME OF QUIRVAL RECORD : {}"},
        header.title, time);
    // Must come before the reading, which skips the variables that are not marked as found.
    find_variables("LECDON");
    read_record(step, records_.earlier);
    report({});
  } else {
    fail_between_rules(47,
                       {.fr = "LECDON : INDICATEUR DE FORMAT INCONNU\n         POUR LE FICHIER DES DONNEES :{}",
                        .en = "LECDON : INDICATOR OF FORMAT FOR THE\n         DATA FILE UNKNOWN :{}"},
                       options_.format);
  }
  // The field of a variable that was not found is left as the caller had it.
  for (int j = 0; j < 3; ++j)
    if (slots_[j].found) std::ranges::copy(records_.earlier[j], fields[j].begin());
}

void ForcingSeries::lecdoi(double time, const ForcingFields& fields) {
  const std::string_view word = traits(kind_).word;
  if (options_.format == ForcingFormat::user) {
    call_user_reader(time);
  } else if (options_.format == ForcingFormat::morevan) {
    const MorevanHeader& header = open_native();
    const std::string rule(44, '-');
    say({.fr = "{}\nLECDOI : LECTURE DU FICHIER QUIRVAL\n         TITRE DU CAS LU : {}\n"
               "         NOMBRE DE POINTS   : {}\n{}",
         .en = "{}\nLECDOI : READING OF QUIRVAL DATA FILE\n         FILE TITLE : {}\n"
               "         NUMBER OF POINTS   : {}\n{}"},
        rule, header.title, header.npoin, rule);
    if (header.npoin != mesh_.npoin)
      fail(
          {.fr =
               "\nLE MAILLAGE DU FICHIER DES COURANTS {} ({} POINTS) EST\nDIFFERENT DE CELUI DU FICHIER DE GEOMETRIE ({} "
               "POINTS)\n",
           .en = "\nTHE MESH OF THE CURRENTS FILE {} ({} POINTS)\nIS DIFFERENT FROM THE GEOMETRY FILE ({} POINTS)\n"},
          reader_->file().name(), header.npoin, mesh_.npoin);
    later_step_ = 0;
    records_.t2 = record_time(0);
    // No earlier record exists to bracket such a time, so the run stops.
    if (records_.t2 > time)
      fail_between_rules(
          48,
          {.fr = "LE PREMIER ENREGISTREMENT DU FICHIER DE {}\n  {} EST POSTERIEUR AU TEMPS\n  DU DEBUT DU CALCUL {}",
           .en = "THE FIRST RECORDING OF THE {} FILE\n  {} IS OLDER THAN THE BEGINNING\n  OF THE COMPUTATION {}"},
          word, records_.t2, time);
    find_variables("LECDOI");
    // The first record goes into `later` because `read_next_record` moves `later` to `earlier`
    // before it reads.
    read_record(0, records_.later);
    constexpr Text at_time{.fr = " AU TEMPS {}", .en = " AT TIME {}"};
    report(at_time, records_.t2);
    // The body runs at least once, since two records are needed even if the first one is exactly
    // at the time. With records at 0, 3600 and 7200 s, a time of 5000 s takes two passes and ends
    // with the bracket from 3600 to 7200 s.
    do {
      read_next_record();
      report(at_time, records_.t2);
    } while (time > records_.t2);
  } else {
    fail_between_rules(48,
                       {.fr = "LECDOI : INDICATEUR DE FORMAT INCONNU : {}\n         POUR LE FICHIER DE {}",
                        .en = "LECDOI : UNKNOWN INDICATOR OF FORMAT : {}\n         FOR THE {} DATA FILE"},
                       options_.format, word);
  }
  interpolate(time, fields);
}

void ForcingSeries::noudon(double time, const ForcingFields& fields) {
  // At exactly `t2` the present bracket still serves, with a weight of 1. Nothing here goes back
  // to an older record, so the time must not fall below `t1` from one call to the next.
  if (time > records_.t2) {
    say({.fr = "   NOUDON : LECTURE D'UN NOUVEL ENREGISTREMENT", .en = "   NOUDON : READING A NEW RECORD"});
    if (options_.format == ForcingFormat::user) {
      call_user_reader(time);
    } else {
      // The message is given only for records that are passed over. If `t2` is 3600 s and a record
      // follows every 3600 s, a time of 9000 s reads the one at 7200 s, reports one jump, then
      // reads the one at 10800 s and stops.
      for (read_next_record(); time > records_.t2; read_next_record())
        say({.fr = " NOUDON : ON SAUTE 1 ENREGISTREMENT", .en = " NOUDON: JUMP OF 1 DATA RECORD"});
      report({.fr = " AU TEMPS {}\nPAR INTERPOLATION ENTRE T={} ET {}",
              .en = " AT TIME {}\nBY INTERPOLATION BETWEEN T={} AND {}"},
             time, records_.t1, records_.t2);
    }
  }
  interpolate(time, fields);
}

// The slope of the linear interpolation, constant between two records: from 2 m to 3 m in 1000 s
// it is 0.001 m/s. It needs a bracket whose times differ and a kind that has a depth slot, as a
// wind has no storage there. A current without a depth in its file gives zero.
void ForcingSeries::depth_rate(std::span<double> rate) const {
  const double inverse_interval = 1.0 / (records_.t2 - records_.t1);
  for (int node = 0; node < mesh_.npoin; ++node)
    rate[node] = (records_.later[depth_slot][node] - records_.earlier[depth_slot][node]) * inverse_interval;
}

const MorevanHeader& ForcingSeries::open_native() {
  if (options_.binary != "STD")
    fail({.fr = "FICHIER {} : BINAIRE {} NON PREVU, SEUL STD EST LU", .en = "FILE {}: BINARY {} IS NOT READ, ONLY STD"},
         file_.logical_name, options_.binary);
  // The reader is kept in the member because `noudon` goes on reading from it in later calls.
  return reader_.emplace(file_.records(), Precision::r4).header();
}

void ForcingSeries::find_variables(std::string_view routine) {
  const MorevanHeader& header = reader_->header();
  for (int j = 0; j < 3; ++j) {
    Slot& slot = slots_[j];
    for (int variable = 0; slot.need != Need::none && variable < header.variable_count(); ++variable) {
      // Either name will do. The search does not stop at a match, so if several variables fit, the
      // last one is taken.
      if (header.names[variable] != slot.user_name && header.names[variable] != slot.default_name) continue;
      slot.found = true;
      slot.variable = variable;
    }
    if (slot.need == Need::required && !slot.found)
      fail({.fr = "{} : VARIABLE {} NON TROUVEE\n{} OU {}", .en = "{}: VARIABLE {} NOT FOUND\n{} OR {}"}, routine,
           j + 1, without_unit(slot.user_name), without_unit(slot.default_name));
  }
}

// The shift is in the unit of the file and is taken off before the conversion: a time of 12 with a
// shift of 2 and a unit of 3600 s gives 36000 s.
double ForcingSeries::record_time(int step) { return (reader_->time(step) - options_.time_shift) * options_.time_unit; }

void ForcingSeries::read_record(int step, std::array<std::vector<double>, 3>& record) {
  for (int j = 0; j < 3; ++j)
    if (slots_[j].found) reader_->read_field(step, slots_[j].variable, record[j]);
}

void ForcingSeries::read_next_record() {
  records_.t1 = records_.t2;
  records_.t2 = record_time(++later_step_);
  check_times();
  // The swap makes the later record the earlier one without copying it, and the old earlier
  // storage is then overwritten by the new record. The times are checked first, so a record out of
  // order stops the run before its values are read.
  std::swap(records_.earlier, records_.later);
  read_record(later_step_, records_.later);
}

void ForcingSeries::call_user_reader(double time) {
  if (!user_reader_) fail_between_rules(45, traits(kind_).no_user_reader);
  // The study's reader does not say what it has read, so the required variables count as found. An
  // optional depth does not, and is not handed out even if the reader fills it.
  for (Slot& slot : slots_) slot.found = slot.need == Need::required;
  user_reader_({mesh_, settings_, time}, file_, records_);
}

void ForcingSeries::check_times() const {
  // The interval is a divisor in `interpolate` and `depth_rate`, so equal times are refused too.
  // The negated test also catches a NaN.
  if (!(records_.t2 > records_.t1))
    fail({.fr = "FICHIER {} : LES TEMPS DOIVENT CROITRE, MAIS {} S SUIT {} S",
          .en = "FILE {}: THE TIMES MUST INCREASE, BUT {} S FOLLOWS {} S"},
         file_.logical_name, records_.t2, records_.t1);
}

void ForcingSeries::interpolate(double time, const ForcingFields& fields) const {
  // Repeated here because the records may come from the study's reader, which does not go through
  // `read_next_record`.
  check_times();
  // Between 3600 and 7200 s, a time of 4500 s has a weight of 900 / 3600 = 0.25, so values of 2
  // and 4 give 2.5.
  const double weight = (time - records_.t1) / (records_.t2 - records_.t1);
  for (int j = 0; j < 3; ++j) {
    if (!slots_[j].found) continue;
    const std::vector<double>&earlier = records_.earlier[j], &later = records_.later[j];
    for (int node = 0; node < mesh_.npoin; ++node)
      fields[j][node] = earlier[node] + (later[node] - earlier[node]) * weight;
  }
}

}  // namespace quirval::waves
