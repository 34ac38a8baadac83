/*
 * Turns two text files into the friction zone of each node. read_friction_data_file lets a
 * ZoneReader go through the definitions line by line and lists them in file order. friction_user
 * fills kfropt with the zone numbers of the nodes, and locate_friction_zones then replaces these
 * numbers by indices into that list, so it must come last and run once for each filling. Faulty
 * input stops the run with a message in French or English.
 */
#include "hydro/friction/zone_file.h"

#include <algorithm>

#include "frame/files/file_table.h"
#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "library/mesh/mesh.h"

namespace quirval::hydro {
namespace {

/// In the order of `FrictionLaw`.
constexpr std::array<std::string_view, 8> law_words{"NOFR", "HAAL", "CHEZ", "STRI", "MANN", "NIKU", "LOGW", "COWH"};

constexpr Text data_file{.fr = "FICHIER DE DONNEES POUR LE FROTTEMENT", .en = "FRICTION DATA FILE"};
constexpr Text abnormal_end{.fr = "FIN DE FICHIER ANORMALE", .en = "ABNORMAL END OF FILE"};
constexpr Text bad_zone{.fr = "ERREUR DE LECTURE ZONE : {}", .en = "READ ERROR ZONE : {}"};

/// How the hint on a faulty line names the law.
constexpr Text only_law{.fr = "", .en = ""};
constexpr Text first_law{.fr = "POUR LA 1ERE LOI ", .en = "FOR THE 1ST LAW "};
constexpr Text second_law{.fr = "POUR LA 2NDE LOI ", .en = "FOR THE 2ND LAW "};

// Holds one split line and a cursor into it. friction_file_line_kind loads the line and resets the
// cursor; read_zone and its helpers then take the words from left to right, so each line needs the
// first call before the second.
class ZoneReader {
 public:
  // The settings, not the file, decide which columns a line must hold: the wall law needs both
  // k-epsilon and the rough wall regime, and the stem columns need vegetation friction.
  ZoneReader(TextInput& file, std::string_view name, const FlowSettings& settings)
      : file_(file),
        name_(trimmed(name)),
        two_laws_(settings.turbulence.keps_on() && settings.friction.wall_turbulence_regime == WallRegime::rough),
        vegetation_(settings.friction.vegetation_friction) {}

  enum class LineKind { zone, range, end };

  /// Moves to the next line that is neither blank nor a comment.
  LineKind friction_file_line_kind() {
    while (const auto line = file_.try_line()) {
      // Commas separate words just as blanks and tabs do, so an empty field between two commas
      // cannot stand for a missing value.
      words_ = split_words(*line, " \t,");
      next_ = 0;
      if (words_.empty() || words_.front().starts_with('*')) continue;
      const std::string word = upper_case(words_.front());
      // Only the start of the word counts, in upper or lower case, so "End" and "FINISH" both
      // close the list.
      if (word.starts_with("END") || word.starts_with("FIN")) return LineKind::end;
      const bool range = word.starts_with("FROM") || word.starts_with("VON") || word.starts_with("DE");
      // Whatever is not a range counts as a zone line; if its first word is no number, zone_number
      // reports it.
      return range ? LineKind::range : LineKind::zone;
    }
    // The closing word is required: a file that runs out before it stops the run, even if all its
    // zones were read.
    name_file();
    fail(abnormal_end);
  }

  /// `position` counts the zone lines from 1.
  FrictionZone read_zone(LineKind kind, int position) {
    FrictionZone zone;
    // A single zone is a range of one. "3 MANN 0.03" gives 3 and 3, while "FROM 4 TO 9 MANN 0.03"
    // gives 4 here and 9 from the second call, which goes on from the cursor.
    zone.first_zone = zone.last_zone = zone_number(kind);
    if (kind == LineKind::range) zone.last_zone = zone_number(kind);
    // The calls follow the order of the columns: bottom law, wall law, then dp and sp. Swapping
    // them would read the wrong words. Without two laws, the wall keeps FrictionLaw::none.
    zone.bottom = read_law(zone, two_laws_ ? first_law : only_law);
    if (two_laws_) zone.wall = read_law(zone, second_law);
    // With vegetation and a single law, a full line is "3 MANN 0.03 0.01 0.1". If dp cannot be
    // read, sp is not tried.
    if (vegetation_ && !(read_real(zone.stems.dp) && read_real(zone.stems.sp))) {
      say(data_file);
      fail({.fr = "ERREUR DE LECTURE POUR DP ET SP, ZONE : {}", .en = "READ ERROR FOR DP AND SP, ZONE : {}"},
           words_.front());
    }
    check_laws(zone, position);
    return zone;
  }

 private:
  void name_file() const { say("{} : {}", data_file.str(), name_); }

  // A line that is too short yields an empty view, and the caller reports the fault with its own
  // message. If the file has ended as well, the run stops here.
  std::string_view next_word() {
    if (next_ < words_.size()) return words_[next_++];
    if (!file_.at_end()) return {};
    name_file();
    say(abnormal_end);
    fail({.fr = "VERIFIER QUE TOUTES LES VALEURS SONT ENTREES", .en = "CHECK ALL VALUE HAVE BEEN WRITTEN"});
  }

  bool read_real(double& value) {
    const std::optional<double> number = parse_real(next_word());
    // A failed read still writes to value, setting it to 0, so callers must look at the returned
    // flag.
    value = number.value_or(0.0);
    return number.has_value();
  }

  /// In a range, a word stands before each number.
  int zone_number(LineKind kind) {
    // The word before the number is skipped without a check, be it FROM, TO or another.
    if (kind == LineKind::range) next_word();
    if (const std::optional<int> number = parse_integer(next_word())) return *number;
    name_file();
    fail(bad_zone, words_.front());
  }

  ZoneLaw read_law(const FrictionZone& zone, const Text& which) {
    // Four letters in any case identify the law, so "Manning" and "MANN" are the same.
    const std::string word = upper_case(next_word().substr(0, 4));
    const auto known = std::ranges::find(law_words, word);
    if (known == law_words.end()) {
      say(data_file);
      fail({.fr = "ERREUR DE LECTURE LIGNE : {I10}\nZONE DE {I10} A {I10}\nLOI {}",
            .en = "READ ERROR LINE{I10}\nZONE FROM {I10} TO {I10}\nLAW {}"},
           file_.line_number(), zone.first_zone, zone.last_zone, word);
    }
    // The index in law_words becomes the enumerator: "MANN" stands at 4 and gives the law with
    // value 4. A new law must take the same place in both lists.
    ZoneLaw read{.law = static_cast<FrictionLaw>(known - law_words.begin())};
    const bool with_ndef = read.law == FrictionLaw::colebrook_white;
    // The number of words taken depends on the law: none after NOFR, two after COWH and one after
    // the others. Taking a coefficient after NOFR would swallow the first word of the next column.
    if (read.law == FrictionLaw::none || (read_real(read.rcoef) && (!with_ndef || read_real(read.ndef)))) return read;

    constexpr Text and_ndef{.fr = " ET LE MANNING", .en = " AND DEFAULT MANNING"};
    name_file();
    say(with_ndef ? bad_zone : Text{.fr = "ERREUR DE LECTURE ZONE: {}", .en = bad_zone.en}, words_.front());
    fail({.fr = "{}DEFINIR LE NOM DE LA LOI : {} ET LE COEFFICIENT DE FROTTEMENT{}",
          .en = "{}DEFINE THE NAME OF THE LAW : {} AND THE FRICTION COEFFICIENT{}"},
         which.str(), word, with_ndef ? and_ndef.str() : std::string_view());
  }

  // Runs once the whole line is read, since the second rule compares both laws. A line without a
  // wall law passes that rule, as its wall law is none. The coefficients must be exactly equal,
  // whatever the law of the bottom.
  void check_laws(const FrictionZone& zone, int position) const {
    const bool wall_law_on_bottom = zone.bottom.law == FrictionLaw::logarithmic_wall;
    const bool unequal_haaland = zone.wall.law == FrictionLaw::haaland && zone.wall.rcoef != zone.bottom.rcoef;
    if (!wall_law_on_bottom && !unequal_haaland) return;
    name_file();
    say("ZONE : {I9}", position);
    if (wall_law_on_bottom)
      fail({.fr = "LA LOI LOG NE PEUT ETRE UTILISEE SUR LE FOND", .en = "LOG LAW CAN'T BE USED FOR THE BOTTOM"});
    fail({.fr = "LE COEFFICIENT DE FROTTEMENT DE LA LOI DE HAALAND POUR\n"
                "LES CONDITIONS LIMITES DOIT ETER EGALE A CELUI DU FOND : {}",
          .en = "FRICTION COEFFICIENT OF HAALAND LAW FOR\nBOUNDARY CONDITION MUST BE THE SAME AS THE BOTTOM : {}"},
         zone.bottom.rcoef);
  }

  TextInput& file_;
  // A view of the caller's text, which must outlive the reader.
  std::string_view name_;
  bool two_laws_, vegetation_;
  std::vector<std::string_view> words_;  ///< of the present line
  std::size_t next_ = 0;
};

}  // namespace

std::vector<FrictionZone> read_friction_data_file(TextInput& file, std::string_view name,
                                                  const FlowSettings& settings) {
  const std::string rule(109, '-');
  write_listing(rule);
  say("                      BOTTOM                         BOUNDARY CONDITION              NON-SUBMERGED VEGETATION");
  say("NO                    LAW   RCOEF        NDEF        LAW   RCOEF        NDEF         DP           SP");

  file.rewind();
  ZoneReader reader(file, name, settings);
  std::vector<FrictionZone> zones;
  // The reader moves to a line in the condition and reads it in the body. Lines after the closing
  // word are not looked at.
  for (ZoneReader::LineKind kind; (kind = reader.friction_file_line_kind()) != ZoneReader::LineKind::end;) {
    const int position = static_cast<int>(zones.size()) + 1;
    // The limit is tested before the line is read: with a maximum of 10, the eleventh zone line
    // stops the run whatever it holds.
    if (position > settings.friction.max_friction_zones)
      fail({.fr = "NOMBRE DE ZONES DE FROTTEMENT DEFINI TROP NOMBREUSES\n"
                  "AUGMENTER LE NOMBRE DE ZONES MAXIMALES AVEC LE MOT-CLE :\n"
                  "NOMBRE MAXIMALE DE ZONES POUR LE FROTTEMENT",
            .en = "TOO MANY NUMBER OF FRICTION ZONES DEFINED\n"
                  "INCREASED THE NUMBER OF MAXIMAL ZONES WITH THE KEYWORD :\n"
                  "MAXIMUM NUMBER OF ZONES FOR THE FRICTION"});
    // The names refer to the element just added, and the next emplace_back may move it, so they
    // serve only within this pass.
    const auto& [first, last, bottom, wall, stems] = zones.emplace_back(reader.read_zone(kind, position));
    say("{I9} {I9} {I4} {E12.4} {E12.4} {I4} {E12.4} {E12.4} {E12.4} {E12.4}", first, last, bottom.law, bottom.rcoef,
        bottom.ndef, wall.law, wall.rcoef, wall.ndef, stems.dp, stems.sp);
  }
  write_listing(rule);
  say({.fr = "{I5} TYPES DE ZONES DEFINIES", .en = "{I5} ZONE TYPES DEFINED"}, zones.size());
  return zones;
}

void friction_user(std::span<int> kfropt, FileDescriptor& file, const FeMesh& mesh) {
  constexpr Text named{.fr = "FICHIER DE DONNEES FORMATE : {}", .en = "FORMATTED DATA FILE : {}"};
  TextInput& input = file.text_input();
  std::vector<int> labels, zones;
  for (input.rewind(); !input.at_end();) {
    // The new elements are the targets of the read, which keeps labels and zones equally long.
    const ReadStatus status = input.try_read(labels.emplace_back(), zones.emplace_back());
    if (status == ReadStatus::ok) continue;
    say(named, file.file_path);
    say(status == ReadStatus::end_of_file ? abnormal_end : Text{.fr = "ERREUR DE LECTURE", .en = "READ ERROR"});
    input.fail_read(status);
  }
  say("FRICTION_USER: {} POINTS IN FILE", zones.size());
  // With several processors npoin covers only a part of the mesh, so the number of lines can be
  // compared with it only in a serial run.
  if (!mesh.parallel && std::ssize(zones) > mesh.npoin) {
    say(named, file.file_path);
    fail({.fr = "LE MAILLAGE N'A QUE {} POINTS", .en = "THE MESH HAS ONLY {} POINTS"}, mesh.npoin);
  }
  // Each line names its point: the zone goes there, in whatever order the lines come. A number outside the mesh, or
  // one that two lines name, cannot say where a zone lies. Files that leave the first column at 0 on every line
  // give the points in their order, as the format long allowed.
  if (std::ranges::all_of(labels, [](int label) { return label == 0; })) {
    say({.fr = "FRICTION_USER : PREMIERE COLONNE NULLE, LES LIGNES SUIVENT L'ORDRE DES POINTS",
         .en = "FRICTION_USER: FIRST COLUMN 0, THE LINES FOLLOW THE ORDER OF THE POINTS"});
    for (std::size_t line = 0; line < labels.size(); ++line) labels[line] = static_cast<int>(line) + 1;
  }
  int points = mesh.npoin;  // with several processors the file numbers the points of the whole mesh
  if (mesh.parallel)
    for (const int label : labels) points = std::max(points, label);
  // Points that no line names keep this mark, for which locate_friction_zones reports the node.
  std::vector<int> zone_of_point(points, no_friction_zone);
  std::vector<bool> given(points, false);
  for (std::size_t line = 0; line < zones.size(); ++line) {
    const int point = labels[line];
    const bool outside = point < 1 || point > points;
    // The range test must come first, because given has no element for a point outside.
    if (outside || given[point - 1]) {
      say(named, file.file_path);
      fail({.fr = "LIGNE {} : LE POINT {} {}", .en = "LINE {}: POINT {} {}"}, line + 1, point,
           outside ? Text{.fr = "N'EST PAS UN POINT DU MAILLAGE", .en = "IS NOT A POINT OF THE MESH"}.str()
                   : Text{.fr = "EST DEJA DONNE PAR UNE LIGNE PRECEDENTE", .en = "IS ALREADY GIVEN BY AN EARLIER LINE"}
                         .str());
    }
    zone_of_point[point - 1] = zones[line];
    given[point - 1] = true;
  }
  // Labels count from 1 and knolg from 0: the zone on the line of point 5 is at index 4. A node
  // whose number lies past the end of zone_of_point keeps its former kfropt value.
  for (int node = 0; node < mesh.npoin; ++node)
    if (const int point = mesh.parallel ? mesh.parallel->knolg[node] : node; point < std::ssize(zone_of_point))
      kfropt[node] = zone_of_point[point];
}

void locate_friction_zones(std::span<int> kfropt, std::span<const FrictionZone> zones, const FeMesh& mesh) {
  bool complete = true;
  for (int node = 0; node < mesh.npoin; ++node) {
    const int number = kfropt[node];
    // The first line in file order wins where ranges overlap: with 1 to 3 and then 2 to 5, number
    // 2 gives index 0 and number 4 gives index 1.
    const auto zone = std::ranges::find_if(
        zones, [&](const FrictionZone& line) { return number >= line.first_zone && number <= line.last_zone; });
    // If nothing matches, this stores zones.size(), which is no valid index; the stop after the
    // loop keeps it from being used.
    kfropt[node] = static_cast<int>(zone - zones.begin());
    if (number != no_friction_zone && zone != zones.end()) continue;

    complete = false;
    const int shown = 1 + (mesh.parallel ? mesh.parallel->knolg[node] : node);
    if (number == no_friction_zone)
      say({.fr = "AUCUNE ZONE DE FROTTEMENT DEFINI POUR LE NOEUD : {I5}",
           .en = "NO FRICTION ZONE DEFINED FOR THE NODE : {I5}"},
          shown);
    else
      say({.fr = "MAUVAISE INITIALISATION DE LA ZONE DE FROTTEMENT DU NOEUD :{I5}\n ZONE : {I9} INCONNUE",
           .en = "WRONG INITIALIZATION OF THE FRICTION ZONE FOR THE NODE :{I5}\n ZONE : {I9} UNKNOWN"},
          shown, number);
  }
  // The stop waits until the loop is over, so that one run shows all the faulty nodes.
  if (!complete) plante();
}

}  // namespace quirval::hydro
