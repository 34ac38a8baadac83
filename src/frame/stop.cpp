#include "frame/stop.h"

namespace quirval {

void plante(int code) {
  say({.fr = "\n\n\nPLANTE : ARRET DU PROGRAMME APRES ERREUR", .en = "\n\n\nPLANTE: PROGRAM STOPPED AFTER AN ERROR"});
  if (code < 0) {
    say("RETURNING EXIT CODE: {}", 0);
    throw Stop(0);
  }
  throw Stop(code <= 1 ? error_exit_status : 1);
}

void stop_gracefully() {
  say("I STOP GRACEFULLY");
  throw Stop(0);
}

}  // namespace quirval
