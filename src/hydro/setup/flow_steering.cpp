/*
 * Turns the steering file into checked settings, along a single path. An empty file is refused
 * first; the keywords are then read against the dictionary, the file table is filled from them,
 * and the settings are built. The checks come last because they need the keywords, the settings
 * and the file table together.
 */
#include "hydro/setup/flow_steering.h"

#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "hydro/setup/keywords/flow_checks.h"
#include "hydro/setup/keywords/flow_keywords.h"
#include "steering/steering_reader.h"

namespace quirval::hydro {
namespace {

constexpr int flow_nmax = 400;

// Each line of the banner holds its French and its English text, and `str` picks one when it is
// printed.
void say_checks_begin() {
  constexpr Text banner[] = {
      {"********************************************", "********************************************"},
      {"*               LECDON:                    *", "*               LECDON:                    *"},
      {"*        APRES APPEL DE KALDORIS           *", "*        AFTER CALLING KALDORIS            *"},
      {"*     VERIFICATION DES DONNEES LUES        *", "*        CHECKING OF DATA  READ            *"},
      {"*     SUR LE FICHIER DES PARAMETRES        *", "*         IN THE STEERING FILE             *"},
      {"********************************************", "********************************************"},
  };
  say("");
  for (const Text& line : banner) say("{A18}{}", "", line.str());
}

}  // namespace

FlowSettings lecdon_quirval2d(FlowFiles& files) {
  // The flow has no run in which every keyword takes its default: it would stop on the friction law, far from the
  // cause. A coupled module's empty file is its defaults.
  if (TextInput::load("Q2DCAS").holds_nothing())
    fail({.fr = "LE FICHIER DES PARAMETRES {} EST VIDE", .en = "THE STEERING FILE {} IS EMPTY"}, "Q2DCAS");
  const Keywords keywords = kaldori("Q2DDICO", "Q2DCAS", {.nmax = flow_nmax});
  bind_flow_files(keywords, files);
  FlowSettings settings = flow_settings_from(keywords);

  // Printed ahead of the checks, so that their messages appear under the banner in the listing.
  if (settings.output.listing_printout) say_checks_begin();
  // May change the settings, so nothing should copy or use them before this call; the value
  // returned is the corrected one.
  check_flow_settings(settings, keywords, files);
  if (settings.output.listing_printout)
    say({.fr = "\nSORTIE DE LECDON. TITRE DE L'ETUDE :\n{}\n", .en = "\nEXITING LECDON. NAME OF THE STUDY:\n{}\n"},
        settings.output.study_title);
  return settings;
}

}  // namespace quirval::hydro
