// Which keyword of ODKDICO goes where.
#pragma once

#include "steering/keywords.h"
#include "waves/setup/wave_files.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

void bind_wave_files(const Keywords& keywords, WaveFiles& files);

/// Converts the angles, and refuses a value that is wrong whatever the others are.
WaveSettings wave_settings_from(const Keywords& keywords);

}  // namespace quirval::waves
