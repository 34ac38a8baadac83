// The lines that frame a routine of the wave module when its debug level is positive.
#pragma once

#include <string_view>

#include "frame/listing.h"

namespace quirval::waves {

template <class Action>
void traced(int debug_level, std::string_view routine, Action action) {
  if (debug_level > 0) say("APPEL DE {}", routine);
  action();
  if (debug_level > 0) say("RETOUR DE {}", routine);
}

}  // namespace quirval::waves
