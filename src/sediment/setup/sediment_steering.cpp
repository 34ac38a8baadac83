/*
 * Turns the dictionary and the steering file into one settings object and checks it on the way.
 * The keywords are read once and then feed the file table, the settings and the choice of outputs.
 * The layers of mud are bound only after the general checks, and have a check of their own.
 */
#include "sediment/setup/sediment_steering.h"

#include <algorithm>
#include <string_view>

#include "frame/text/strings.h"
#include "sediment/setup/keywords/sediment_checks.h"
#include "sediment/setup/keywords/sediment_keywords.h"
#include "sediment/setup/output_table.h"
#include "steering/steering_reader.h"

namespace quirval::sediment {
namespace {

void print_banner() {
  constexpr Text banner = {.fr =
                               "*        APRES APPEL DE KALDORIS           *\n"
                               "*     VERIFICATION DES DONNEES LUES        *\n"
                               "*     SUR LE FICHIER DES PARAMETRES        *",
                           .en =
                               "*        AFTER CALLING KALDORIS            *\n"
                               "*        CHECKING OF DATA  READ            *\n"
                               "*         IN THE STEERING FILE             *"};
  // Each banner line is 44 characters wide, like the row of stars. A text of another length would
  // break the frame.
  const std::string indent(18, ' '), stars(44, '*');
  say("\n{}{}\n{}*               LECDON:                    *", indent, stars, indent);
  for (const std::string_view line : split_words(banner.str(), "\n")) say("{}{}", indent, line);
  say("{}{}\n", indent, stars);
}

/// Whether `word` names, or selects only, rows that come and go with the number of classes and of layers: QS2,
/// CS3, QSBL2, QSS2, 2ES, 2CONC, 1A2 and the like, with `*` in place of digits.
bool numbered_row_of_another_run(std::string_view word) {
  // The test for empty is needed because `all_of` is true on an empty range: without it a bare QS
  // would pass as numbered.
  const auto number = [](std::string_view digits) {
    return !digits.empty() && std::ranges::all_of(digits, [](char c) { return (c >= '0' && c <= '9') || c == '*'; });
  };
  // A word that fails one prefix goes on to the next, so their order does not matter. QSBL2 passes
  // by QSBL; under QS it would leave BL2, which is no number.
  for (const std::string_view prefix : {"QSBL", "QSS", "QS", "CS"})
    if (word.starts_with(prefix) && number(word.substr(prefix.size()))) return true;
  for (const std::string_view suffix : {"ES", "CONC"})
    if (word.ends_with(suffix) && number(word.substr(0, word.size() - suffix.size()))) return true;
  // Both sides of the first A must be numbers: 1A2 passes, A2 does not.
  const std::size_t fraction = word.find('A');
  return fraction != std::string_view::npos && number(word.substr(0, fraction)) && number(word.substr(fraction + 1));
}

// Needs finished settings, because both the table and the row positions are derived from them.
void select_outputs(const Keywords& keywords, SedimentSettings& settings) {
  OutputSettings& output = settings.output;
  OutputTable& table = output.variables = nomvar_dunaris(settings);
  sortie(keywords.text(2), table, &OutputVariable::written, {.fr = "VARIABLES GRAPHIQUES", .en = "GRAPHIC VARIABLES"},
         numbered_row_of_another_run);
  sortie(keywords.text(3), table, &OutputVariable::listed, {.fr = "VARIABLES DU LISTING", .en = "LISTING VARIABLES"},
         numbered_row_of_another_run);

  // The count is the highest chosen position plus one, not how many were chosen: if only the third
  // array is selected it becomes 3, so that the array can still be reached by its index.
  const OutputRows rows(settings);
  for (int array = 0; array < rows.named_private_arrays; ++array)
    if (table[rows.prive(array)].written || table[rows.prive(array)].listed)
      output.private_count = std::max(output.private_count, array + 1);
  if (settings.bedload.charr) return;
  // Without bedload its rows are deselected even if the user named them. This relies on the
  // bedload rows lying together, directly before the first suspension row.
  for (int row = rows.bedload(0); row < rows.suspension(0); ++row) table[row].written = table[row].listed = false;
}

}  // namespace

SedimentSettings lecdon_dunaris(SedimentFiles& files, Caller caller) {
  const Keywords keywords = kaldori("DNRDICO", "DNRCAS");
  bind_sediment_files(keywords, files);
  SedimentSettings settings = sediment_settings_from(keywords, caller);
  print_banner();
  select_outputs(keywords, settings);
  check_teta(keywords.real(15));
  check_sediment_settings(settings, files);
  bind_mud_layers(keywords, settings);
  check_mud_layers(settings);
  return settings;
}

}  // namespace quirval::sediment
