#include "sediment/setup/sediment_steering.h"

#include <algorithm>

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
  const std::string indent(18, ' '), stars(44, '*');
  say("\n{}{}\n{}*               LECDON:                    *", indent, stars, indent);
  for (const std::string_view line : split_words(banner.str(), "\n")) say("{}{}", indent, line);
  say("{}{}\n", indent, stars);
}

void select_outputs(const Keywords& keywords, SedimentSettings& settings) {
  OutputSettings& output = settings.output;
  OutputTable& table = output.variables = nomvar_dunaris(settings);
  sortie(keywords.text(2), table, &OutputVariable::written, {.fr = "VARIABLES GRAPHIQUES", .en = "GRAPHIC VARIABLES"});
  sortie(keywords.text(3), table, &OutputVariable::listed, {.fr = "VARIABLES DU LISTING", .en = "LISTING VARIABLES"});

  const OutputRows rows(settings);
  for (int array = 0; array < rows.named_private_arrays; ++array)
    if (table[rows.prive(array)].written || table[rows.prive(array)].listed)
      output.private_count = std::max(output.private_count, array + 1);
  if (settings.bedload.charr) return;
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
