/*
 * Turns a text file of stage-discharge points into one curve per liquid boundary, then uses a
 * curve to move a boundary's level. Reading goes block by block: a header names the boundary, a
 * line of units follows, then the points up to a blank line, a comment or the end of the file.
 * Malformed input ends the run through a single refusal routine. The level calculation keeps no
 * state and needs a curve with at least one point, which the reader ensures for the boundaries
 * whose option asks for one.
 */
#include "hydro/boundaries/stage_discharge.h"

#include "frame/stop.h"
#include "frame/text/text_input.h"

namespace quirval::hydro {
namespace {

template <class... Values>
[[noreturn]] void refuse(const Text& reason, const Values&... values) {
  say({.fr = "ERREUR DANS LE FICHIER DES COURBES DE TARAGE", .en = "ERROR IN THE STAGE-DISCHARGE CURVES FILE"});
  fail(reason, values...);
}

/// The boundary, from 0, that a header such as Q(2) Z(2) announces.
int announced_boundary(std::string_view header, int boundary_count) {
  if (!header.starts_with("Q(") && !header.starts_with("Z("))
    refuse({.fr = "LA PREMIERE LIGNE APRES COMMENTAIRES : {}\nDOIT ANNONCER Q(..) ET Z(..)",
            .en = "THE FIRST LINE AFTER COMMENTS: {}\nMUST ANNOUNCE Q(..) AND Z(..)"},
           header);
  const std::size_t closing = header.find(')', 3);
  if (closing == header.npos)
    refuse({.fr = "MANQUE PARENTHESE DANS LA LIGNE : {}", .en = "MISSING PARENTHESIS IN LINE: {}"}, header);
  // A number that cannot be read becomes 0, which the range check below refuses.
  const int number = parse_integer(trimmed(header.substr(2, closing - 2))).value_or(0);
  if (number < 1 || number > boundary_count)
    refuse({.fr = "LE NUMERO DE COURBE DOIT ETRE ENTRE 1 ET {} : {}",
            .en = "THE CURVE NUMBER MUST BE BETWEEN 1 AND {}: {}"},
           boundary_count, header);
  return number - 1;
}

StageCurve read_points(TextInput& file, bool level_first) {
  StageCurve curve;
  for (auto line = file.try_line(); line && !line->starts_with('#') && !is_blank(*line); line = file.try_line()) {
    StagePoint& point = curve.emplace_back();
    if (!parse_values(*line, point.discharge, point.level))
      refuse({.fr = "IL FAUT DEUX NOMBRES A LA LIGNE {} : {}", .en = "TWO NUMBERS ARE NEEDED IN LINE {}: {}"},
             file.line_number(), *line);
    // With the level first, a line "4.5 120" is read as discharge 4.5 and level 120, then swapped
    // to 120 m³/s at 4.5 m.
    if (level_first) std::swap(point.discharge, point.level);
  }
  return curve;
}

void list_curves(std::span<const StageCurve> curves) {
  for (std::size_t boundary = 0; boundary < curves.size(); ++boundary) {
    if (!curves[boundary].empty())
      say({.fr = " \nCOURBE DE TARAGE : {}\n ", .en = " \nSTAGE-DISCHARGE CURVE: {}\n "}, boundary + 1);
    for (const StagePoint& point : curves[boundary]) say("Q={} Z={}", point.discharge, point.level);
    say(" ");
  }
}

// Expects points in order of rising discharge. With (100, 2.0), (200, 3.0) and (300, 3.5), a
// discharge of 250 passes the first interval, takes half of the second and gives 3.25 m.
double level_on_curve(std::span<const StagePoint> curve, double discharge) {
  if (discharge <= curve.front().discharge) return curve.front().level;
  if (discharge >= curve.back().discharge) return curve.back().level;
  for (std::size_t k = 1; k < curve.size(); ++k) {
    const StagePoint low = curve[k - 1], high = curve[k];
    if (discharge > high.discharge) continue;
    // The floor keeps the divisor from vanishing between two points of almost equal discharge.
    const double share = (discharge - low.discharge) / std::max(high.discharge - low.discharge, 1e-8);
    return low.level + share * (high.level - low.level);
  }
  return curve.back().level;
}

}  // namespace

std::vector<StageCurve> read_fic_curves(FileDescriptor& file, const BoundarySettings& settings, int boundary_count) {
  std::vector<StageCurve> curves(boundary_count);
  if (file.is_named()) {
    TextInput& input = file.text_input();
    input.rewind();
    // A later block for the same boundary replaces the earlier one.
    for (input.skip_comments(); !input.at_end(); input.skip_comments()) {
      const std::string_view header = input.line();
      const int boundary = announced_boundary(header, boundary_count);
      if (input.try_line()) curves[boundary] = read_points(input, header.front() == 'Z');  // past the units
    }
  }
  // Checked only after the whole file is read, since the blocks may come in any order.
  for (int boundary = 0; boundary < boundary_count; ++boundary)
    if (settings.stage_discharge_option(boundary) > 0 && curves[boundary].empty())
      refuse({.fr = "COURBE : {} MANQUANTE", .en = "CURVE: {} MISSING"}, boundary + 1);
  if (file.is_named()) list_curves(curves);
  return curves;
}

// From a level of 2 m with the curve at 3 m, one call gives 2.02 m.
double stage_discharge_level(std::span<const StagePoint> curve, double discharge, double level) {
  constexpr double relaxation = 0.02;
  return level + relaxation * (level_on_curve(curve, discharge) - level);
}

}  // namespace quirval::hydro
