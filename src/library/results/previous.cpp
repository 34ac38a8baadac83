/*
 * Reads one step of an earlier results file into the caller's arrays, so that a run can start from
 * it. `field_requests` makes one request for each row of a variable table. `ixor_suite` checks the
 * file, reports on it and finds the time step, then leaves the reading to `litenr`, which pairs
 * requests with the file's variables and goes once through the records in file order, reading or
 * skipping each. Both work out the step with `chosen_step`, which can depend on where the reader
 * stands, so the order of calls on one reader matters.
 */
#include "library/results/previous.h"

#include <algorithm>
#include <cmath>

#include "frame/morevan/reader.h"
#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

constexpr int no_variable = -1;

// Steps count from 0, so the last of 8 is 7, and a file without steps would give -1. `ixor_suite`
// rules that out before it calls; a direct caller of `litenr` has to do so itself. Without
// `last_step`, a negative `request.step` asks for the reader's next one.
int chosen_step(MorevanReader& reader, const StepRequest& request) {
  if (request.last_step) return reader.step_count() - 1;
  return request.step < 0 ? reader.next_step() : request.step;
}

/// Whether the file's mesh differs from the caller's by its number of planes. Stops if it differs in another way.
bool planes_differ(MorevanReader& reader, const StepRequest& request) {
  const MorevanHeader& header = reader.header();
  if (header.npoin == request.npoin) return false;
  // A file of 300 points on 3 planes has 100 in each, which suits a mesh of 500 points on 5
  // planes. The product with `header.nplan` catches a division with a remainder, and a file with
  // no planes gets 0 here and is refused. `long long` keeps the products from overflowing an
  // `int`.
  const long long plane_points = header.nplan > 0 ? header.npoin / header.nplan : 0;
  if (plane_points * header.nplan == header.npoin && plane_points * request.nplan == request.npoin) return true;
  fail(
      {.fr =
           "SUITE_MOREVAN : MAILLAGE (OU STANDARD FAUX), ARRET\nLE FICHIER {} A {} POINTS, LE MAILLAGE DU FICHIER DE GEOMETRIE {}",
       .en =
           "SUITE_MOREVAN : DIFFERENT MESH (OR WRONG STANDARD)\nFILE {} HAS {} POINTS, THE MESH OF THE GEOMETRY FILE {}"},
      reader.file().name(), header.npoin, request.npoin);
}

/// Linear in the plane number, with the lowest and the highest planes kept. A single target plane takes the highest.
void interpolate_planes(std::span<const double> source, int source_planes, std::span<double> target) {
  const std::size_t points = source.size() / source_planes;
  const int target_planes = static_cast<int>(target.size() / points);
  // The order of these two copies decides the case of a single target plane: both write to it, and
  // the highest source plane, copied last, remains.
  std::ranges::copy(source.first(points), target.begin());
  std::ranges::copy(source.last(points), target.last(points).begin());
  for (int plane = 1; plane < target_planes - 1; ++plane) {
    // From 3 planes to 5, target plane 1 lies at level 1 * 2 / 4 = 0.5, halfway between source
    // planes 0 and 1, and plane 3 at 1.5. The level is computed in single precision, and only the
    // weight is carried on in double.
    const float level = static_cast<float>(plane) * static_cast<float>(source_planes - 1) / (target_planes - 1);
    const int below = static_cast<int>(level);
    // Keeps the upper neighbour inside the source, notably when the source has one plane, which is
    // then copied to every target plane.
    const int above = std::min(below + 1, source_planes - 1);
    const double weight = static_cast<double>(level) - below;
    for (std::size_t point = 0; point < points; ++point)
      target[plane * points + point] =
          source[above * points + point] * weight + source[below * points + point] * (1.0 - weight);
  }
}

/// The file's variable for each request: the n-th request of a name gets its n-th record, or else its last.
std::vector<int> match_variables(std::span<const FieldRequest> requests, const MorevanHeader& header) {
  std::vector<int> matches(requests.size(), no_variable);
  std::vector<bool> taken(header.names.size(), false);
  for (std::size_t k = 0; k < requests.size(); ++k) {
    if (is_blank(requests[k].name)) continue;
    for (int variable = 0; variable < header.variable_count(); ++variable) {
      if (!same_text(requests[k].name, header.names[variable])) continue;
      // Set before the test of `taken`, so that a name whose records are all taken ends with the
      // last of them. If the file holds H, U, H, three requests for H get variables 0, 2 and 2.
      // Blank names stay unmatched.
      matches[k] = variable;
      if (!taken[variable]) break;
    }
    if (matches[k] != no_variable) taken[matches[k]] = true;
  }
  return matches;
}

std::span<double> destination(const FieldRequest& wanted, int npoin) {
  // More room than needed is accepted, and the values past `npoin` are left untouched.
  if (std::ssize(wanted.values) < npoin)
    fail({.fr = "LITENR : {} A DE LA PLACE POUR {} VALEURS, IL EN FAUT {}",
          .en = "LITENR: {} HAS ROOM FOR {} VALUES, {} ARE NEEDED"},
         wanted.name, wanted.values.size(), npoin);
  return wanted.values.first(npoin);
}

/// What the program writes is finite; a value that is not would spread through a run that starts from it.
void refuse_non_finite_record(MorevanReader& reader, std::string_view variable, double time,
                              std::span<const double> field) {
  const auto wrong = std::ranges::find_if_not(field, [](double value) { return std::isfinite(value); });
  if (wrong != field.end())
    fail(
        {.fr = "FICHIER {} : {} VAUT {} AU POINT {} AU TEMPS {} S", .en = "FILE {}: {} IS {} AT POINT {} AT TIME {} S"},
        reader.file().name(), trimmed(variable.substr(0, name_length)), *wrong, wrong - field.begin() + 1, time);
}

void say_unread(std::string_view name, bool known) {
  if (known) {
    say({.fr = "LA VARIABLE : {}\nEST DANS LE FICHIER MAIS ELLE N'EST PAS LUE",
         .en = "VARIABLE : {}\nIS IN THE FILE BUT WILL NOT BE READ"},
        name);
  } else {
    say({.fr = "LA VARIABLE : {}\nEST INCONNUE, ELLE NE SERA PAS CONSERVEE",
         .en = "VARIABLE : {}\nUNKNOWN, IT WILL NOT BE KEPT"},
        name);
  }
}

// Each name in the header holds the name proper in its first `name_length` characters and the unit
// after them. A shorter string would make the second `substr` throw.
void say_contents(const MorevanHeader& header, bool interpolated) {
  if (interpolated)
    say({.fr = "SUITE_MOREVAN : NOMBRE DE PLANS DIFFERENT\n                LES DONNEES SERONT INTERPOLEES",
         .en = "SUITE_MOREVAN: DIFFERENT NUMBER OF PLANES\n               DATA WILL BE INTERPOLATED"});
  say({.fr = "\n\nTITRE DU CAS PRECEDENT: {}\n", .en = "\n\nTITLE OF PREVIOUS COMPUTATION: {}\n"}, header.title);
  for (const std::string_view name : header.names)
    say({.fr = "NOM: {}  UNITE: {}", .en = "NAME: {}  UNIT: {}"}, name.substr(0, name_length),
        name.substr(name_length));
}

double time_step_at(MorevanReader& reader, int step) {
  if (reader.step_count() < 2)
    fail({.fr = "SUITE_MOREVAN : UN SEUL ENREGISTREMENT\n                PAS DE TEMPS DT IMPOSSIBLE\n"
                "                A TROUVER SUR CANAL {} ({})",
          .en = "SUITE_MOREVAN: ONLY ONE RECORD, THE TIME STEP\n               IS IMPOSSIBLE TO FIND\n"
                "               ON LOGICAL UNIT {} ({})"},
         reader.file().unit(), reader.file().name());
  // The first step has none before it, so it borrows the interval that follows: step 0 gives time
  // 1 minus time 0, while step 5 gives time 5 minus time 4.
  const int later = std::max(step, 1);
  return reader.time(later) - reader.time(later - 1);
}

}  // namespace

// Every row gets a request, wanted or not, so that the index of a request, and of its entry in
// `found`, is the row number. Rows that are not wanted, or lie beyond the end of `wanted`, keep
// empty `values`. `name` selects which string of the row to look for in the file. The requests
// point into the storage of `variables`, which must outlive them.
std::vector<FieldRequest> field_requests(const VariableSet& variables, const std::vector<bool>& wanted,
                                         std::string OutputVariable::*name) {
  std::vector<FieldRequest> requests;
  for (int row = 0; row < variables.size(); ++row) {
    requests.push_back({.name = variables.table[row].*name});
    if (row < std::ssize(wanted) && wanted[row]) requests.back().values = variables.values(row);
  }
  return requests;
}

StepRead litenr(MorevanReader& reader, std::span<const FieldRequest> requests, const StepRequest& request) {
  const MorevanHeader& header = reader.header();
  const bool interpolated = planes_differ(reader, request);
  StepRead result{.step = chosen_step(reader, request), .found = std::vector<bool>(requests.size(), false)};
  result.time = reader.time(result.step, request.history);
  if (request.listing)
    say({.fr = "\n\nTEMPS DE L'ENREGISTREMENT : {G16.7} S", .en = "\n\nTIME OF RECORD: {G16.7} S"}, result.time);

  const std::vector<int> matches = match_variables(requests, header);
  std::vector<double> field(header.npoin);
  for (int variable = 0; variable < header.variable_count(); ++variable) {
    bool known = false;
    bool read = false;
    for (std::size_t k = 0; k < requests.size(); ++k) {
      if (matches[k] != variable) continue;
      // `found` says that the file has the variable, not that it was read: a request without room
      // for values is marked too.
      result.found[k] = known = true;
      if (requests[k].values.empty()) continue;
      // Several requests may share a variable, but its record can be taken from the file only
      // once. The first one with room reads it into `field`, and later ones copy from there. The
      // check for finite values comes before the copy, so a bad field does not reach the caller.
      if (!read) {
        reader.read_point_values(field);
        if (request.finite) refuse_non_finite_record(reader, header.names[variable], result.time, field);
      }
      read = true;
      const std::span<double> target = destination(requests[k], request.npoin);
      if (interpolated) {
        interpolate_planes(field, header.nplan, target);
      } else {
        std::ranges::copy(field, target.begin());
      }
    }
    if (read) continue;
    // A record that no request has read must still be passed over, or the next variable would
    // receive its values.
    reader.file().skip();
    if (request.listing) say_unread(header.names[variable], known);
  }
  reader.finish_step(result.step);
  return result;
}

StepRead ixor_suite(FileDescriptor& file, std::span<const FieldRequest> requests, const StepRequest& request) {
  native_precision(file.file_format, "IXOR_SUITE");
  MorevanReader& reader = file.morevan();
  const bool interpolated = planes_differ(reader, request);
  // Title and names are listed only while the reader stands at the first step, so they are not
  // repeated when a run goes on through the file.
  if (request.listing && reader.next_step() == 0) say_contents(reader.header(), interpolated);
  // Has to precede `chosen_step`, which has no valid answer for a file without steps.
  if (reader.step_count() == 0)
    fail({.fr = "SUITE_MOREVAN : AUCUN ENREGISTREMENT TROUVE DANS {}", .en = "SUITE_MOREVAN : NO RECORD FOUND IN {}"},
         reader.file().name());

  // Counted from 0; the messages below add 1 to speak of records counted from 1.
  const int step = chosen_step(reader, request);
  if (request.last_step && reader.ends_in_a_cut_step())
    say({.fr = "\nSUITE_MOREVAN : LE DERNIER ENREGISTREMENT DE {} EST COUPE : LECTURE DU DERNIER ENTIER, LE {I5}E",
         .en = "\nSUITE_MOREVAN : THE LAST RECORD OF {} IS CUT SHORT: READING THE LAST WHOLE ONE, NUMBER {I5}"},
        reader.file().name(), step + 1LL);
  if (request.listing)
    say({.fr = "\nSUITE_MOREVAN : LECTURE A L'ENREGISTREMENT {I5}", .en = "\nSUITE_MOREVAN : READ OF RECORD {I5}"},
        step + 1LL);
  if (step > reader.step_count())
    fail({.fr = "SUITE_MOREVAN :\nERREUR DE LECTURE DANS L'ENREGISTREMENT {I5}\nLE FICHIER {} EN CONTIENT {}",
          .en = "SUITE_MOREVAN : READ ERROR IN RECORD NUMBER {I5}\nFILE {} HOLDS {}"},
         step + 1LL, reader.file().name(), reader.step_count());

  // Found before `litenr`, since it asks the reader for the times of two steps; `litenr` then asks
  // for the time of its own step again just before it goes through the records.
  const double time_step = request.with_time_step ? time_step_at(reader, step) : 0.0;
  StepRead result = litenr(reader, requests, request);
  result.time_step = time_step;
  return result;
}

}  // namespace quirval
