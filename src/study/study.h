// What a study adapts. The two programs differ in this record alone.
#pragma once

#include "hydro/setup/flow_hooks.h"
#include "sediment/setup/sediment_hooks.h"
#include "waves/wave_hooks.h"

namespace quirval {

/// As it starts, it leaves coordinates, friction and prescribed levels as the user's files give them.
struct Study {
  hydro::FlowHooks flow = {};
  waves::WaveHooks waves = {};
  sediment::SedimentHooks sediment = {};
};

/// A mesh in degrees, a friction that follows the depth, and a harmonic tide.
Study coastal_study();

}  // namespace quirval
