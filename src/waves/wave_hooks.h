// What a study may adapt in the wave module. The defaults change nothing.
#pragma once

#include "frame/morevan/geometry.h"
#include "waves/forcing/forcing_hooks.h"

namespace quirval::waves {

struct WaveHooks {
  CoordinateHook corrxy = {};   ///< on the coordinates of the geometry file, as they are read
  CoordinateHook to_file = {};  ///< undoes it on those that go into a file
  ForcingHooks forcing = {};
};

}  // namespace quirval::waves
