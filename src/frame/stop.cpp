/*
 * Turns every early end into a thrown `Stop`, which unwinds the stack, so destructors still run
 * before `exit_status_of` makes it an exit status.
 */
#include "frame/stop.h"

#include <cstdio>
#include <new>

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

int exit_status_of(const std::function<void()>& program) {
  try {
    program();
    return std::ferror(stdout) != 0 ? error_exit_status : 0;
  } catch (const Stop& stop) {
    // `Stop` derives from `std::exception`, so its handler must come before the general one, which
    // would report an internal error.
    return stop.exit_status();
  } catch (const std::bad_alloc&) {
    say({.fr = "MEMOIRE INSUFFISANTE", .en = "NOT ENOUGH MEMORY"});
  } catch (const std::exception& error) {
    say({.fr = "ERREUR INTERNE : {}", .en = "INTERNAL ERROR: {}"}, error.what());
  }
  return error_exit_status;
}

}  // namespace quirval
