/*
 * Reads the last complete step of a reference file and of a results file, then prints the largest
 * absolute difference of each compared variable. Both reads go through the same function, which
 * differs only in the names it searches by. Request k, its flag in `found` and its values all
 * belong to row k of the table, and the comparison relies on that. The reference decides what is
 * reported: a row without reference values is passed over.
 */
#include "library/results/validation.h"

#include <algorithm>
#include <cmath>

#include "frame/morevan/reader.h"
#include "frame/numerics/extremes.h"
#include "frame/parallel.h"
#include "frame/text/strings.h"
#include "library/results/previous.h"

namespace quirval {
namespace {

struct LastRecord : StepRead {
  std::vector<std::vector<double>> fields;  ///< for each row; empty unless it is compared and the file holds it
};

LastRecord read_last_record(FileDescriptor& file, std::string OutputVariable::*name, const VariableSet& variables,
                            const std::vector<bool>& compared) {
  native_precision(file.file_format, "IXOR_SUITE");
  const std::vector<std::string>& stored_names = file.morevan().header().names;
  // An empty `wanted` leaves out every row, so each request only looks for its variable until it
  // is given a destination below.
  std::vector<FieldRequest> requests = field_requests(variables, {}, name);
  std::vector<std::vector<double>> fields(requests.size());
  // Rows beyond the end of `compared` count as not compared.
  for (std::size_t row = 0; row < std::min(requests.size(), compared.size()); ++row) {
    const auto is_this_row = [&](std::string_view stored) { return same_text(stored, requests[row].name); };
    if (!compared[row] || is_blank(requests[row].name) || std::ranges::none_of(stored_names, is_this_row)) continue;
    // The size must be set before the span is taken, since a later resize could move the values.
    fields[row].resize(variables.npoin);
    requests[row].values = fields[row];
  }
  // The braces evaluate from left to right, so the file is read into `fields` before they are
  // moved. The move keeps the rows' own buffers.
  return {ixor_suite(file, requests, {.npoin = variables.npoin, .last_step = true, .listing = true}),
          std::move(fields)};
}

/// Not a number as soon as one difference is not.
double largest_difference(std::span<const double> a, std::span<const double> b) {
  // Comparisons with NaN are false, so a search for the maximum could pass over it. Equal
  // infinities also give NaN here. `b` must be at least as long as `a`.
  for (std::size_t point = 0; point < a.size(); ++point)
    if (const double difference = a[point] - b[point]; std::isnan(difference)) return difference;
  return max_abs_difference(a, b).value;
}

void compare(const LastRecord& reference, const LastRecord& result, const VariableSet& variables) {
  // The tolerance is 1 % of the reference time: 100 s against 100.5 s passes. The floor of 1e-4
  // avoids a division by zero when the reference is at time 0. A mismatch only prints a warning.
  if (std::abs(result.time - reference.time) / std::max(reference.time, 1e-4) > 0.01)
    say({.fr = "ATTENTION : TEMPS DIFFERENTS\n----------------------------",
         .en = "BEWARE: TIMES ARE DIFFERENT\n---------------------------"});
  if (result.step != reference.step)
    say({.fr = "ATTENTION : NUMEROS D'ENREGISTREMENT DIFFERENTS\n------------------------------------------------",
         .en = "BEWARE: RECORD NUMBERS ARE DIFFERENT\n------------------------------------"});

  for (int row = 0; row < variables.size(); ++row) {
    if (reference.fields[row].empty()) continue;
    const std::string& name = variables.table[row].name;
    if (result.found[row]) {
      say({.fr = "VARIABLE : {A16}  DIFFERENCE : {G16.7}", .en = "VARIABLE: {A16}  DIFFERENCE: {G16.7}"}, name,
          global_max(largest_difference(reference.fields[row], result.fields[row])));
    } else {
      say({.fr = "VARIABLE : {A16}  NON TROUVEE", .en = "VARIABLE: {A16}  NOT FOUND"}, name);
    }
  }
}

}  // namespace

void ixor_valida(const Validation& validation, const VariableSet& variables, int step) {
  if (step != validation.step) return;
  const std::string thick_rule(80, '=');
  const std::string thin_rule(80, '-');
  say({.fr = "\n\n\n\n{}\n{A25}PROCEDURE DE VALIDATION DE {}\n{}\n",
       .en = "\n\n\n\n{}\n{A25}VALIDATION PROCEDURE OF {}\n{}\n"},
      thick_rule, "", validation.module_name, thin_rule);

  say({.fr = "1) RELECTURE DU FICHIER DE REFERENCE :\n--------------------------------------",
       .en = "1) READING THE REFERENCE FILE :\n------------------------------"});
  const LastRecord reference =
      read_last_record(validation.reference, &OutputVariable::input_name, variables, validation.compared);

  say({.fr = "\n\n\n2) RELECTURE DU FICHIER DE RESULTATS :\n--------------------------------------",
       .en = "\n\n\n2) READING THE RESULTS FILE :\n--------------------------------"});
  const LastRecord result = read_last_record(validation.results, &OutputVariable::name, variables, validation.compared);

  say({.fr = "\n\n\n3) COMPARAISON :\n----------------", .en = "\n\n\n3) COMPARISON:\n--------------"});
  compare(reference, result, variables);

  say({.fr = "{}\n{A22}FIN DU COMPTE-RENDU DE VALIDATION\n{}\n\n\n\n",
       .en = "{}\n{A22}END OF VALIDATION REPORT\n{}\n\n\n\n"},
      thin_rule, "", thick_rule);
}

}  // namespace quirval
