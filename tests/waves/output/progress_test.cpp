/*
 * Pins the exact text that each stage of a wave step writes to the listing, down to spaces and
 * line breaks.
 */
#include "waves/output/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace waves;

TEST(Progress, EachStageHasItsFixedLayoutInFrenchAlone) {
  const std::string equals(80, '='), dashes(80, '-'), seven(7, ' ');
  const std::pair<Stage, std::string> cases[] = {
      {Stage::time_step, "\n " + equals + "\n" + seven + "TEMPS :    1800.0000 SECONDES " + std::string(23, ' ') +
                             "   10IEME  ITERATION\n " + dashes + "\n"},
      {Stage::tracing,
       " " + dashes + "\n" + seven + "CALCUL DU CHAMP CONVECTEUR ET REMONTEE DES\n" + seven + "    CARACTERISTIQUES\n"},
      {Stage::sources, seven + "PRISE EN COMPTE DES TERMES SOURCES EN  2 SOUS-ITERATION(S)\n"},
      {Stage::interpolation, seven + "INTERPOLATION AUX PIEDS DES CARACTERISTIQUES\n " + dashes + "\n"},
      {Stage::final_state,
       " " + dashes + "\n" + seven + "SAUVEGARDE DE L'ETAT FINAL A T=    1800.0000 SECONDES\n\n " + equals + "\n"},
  };
  for (const auto& [stage, expected] : cases) {
    // English is chosen on purpose: the expected text is French all the same. A new capture for
    // each stage keeps the texts apart.
    const ListingCapture listing(Language::english);
    // Step 10 is a multiple of the period 5 and prints; step 12 is not and must add nothing, so
    // the text holds one block. Every stage gets the same numbers and uses what it needs: the time
    // step prints the time and the step, the sources print the number of subiterations.
    impr(stage, {.period = 5, .step = 10, .time = 1800.0, .subiterations = 2});
    impr(stage, {.period = 5, .step = 12, .time = 1800.0, .subiterations = 2});
    EXPECT_EQ(listing.text(), expected);
  }
}

}  // namespace
}  // namespace quirval::test
