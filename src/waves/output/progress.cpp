/*
 * Prints the banners that mark the stages of a time step, and frames single messages between rows
 * of asterisks.
 */
#include "waves/output/progress.h"

namespace quirval::waves {

void impr(Stage stage, const Progress& progress) {
  // The test covers every stage, the final state included. A period of 10 prints at steps 0, 10
  // and 20; the period must not be zero.
  if (progress.step % progress.period != 0) return;
  const std::string dashes(80, '-');
  const std::string equals(80, '=');
  switch (stage) {
    case Stage::time_step:
      // The empty string fills the A23 field, which spaces the step number away from the time.
      return say("\n{}\n      TEMPS : {F12.4} SECONDES {A23}{I5}IEME  ITERATION\n{}", equals, progress.time, "",
                 progress.step, dashes);
    case Stage::tracing:
      return say("{}\n      CALCUL DU CHAMP CONVECTEUR ET REMONTEE DES\n          CARACTERISTIQUES", dashes);
    case Stage::sources:
      return say("      PRISE EN COMPTE DES TERMES SOURCES EN{I3} SOUS-ITERATION(S)", progress.subiterations);
    case Stage::interpolation: return say("      INTERPOLATION AUX PIEDS DES CARACTERISTIQUES\n{}", dashes);
    case Stage::final_state:
      return say("{}\n      SAUVEGARDE DE L'ETAT FINAL A T= {F12.4} SECONDES\n\n{}", dashes, progress.time, equals);
  }
}

// The width sets the rules alone; the message is not wrapped to it.
void say_framed(const Text& message, int width) {
  const std::string rule(width, '*');
  say("\n{}\n{}\n{}", rule, message.str(), rule);
}

}  // namespace quirval::waves
