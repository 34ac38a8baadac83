// The steering file of the wave module.
#pragma once

#include "frame/output_variables.h"
#include "waves/setup/wave_files.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

struct WaveSteering {
  WaveSettings settings;
  OutputTable outputs;
};

/// Reads ODKDICO and ODKCAS, names the files, and corrects or refuses the settings that do not go together.
WaveSteering lecdon_ondrake(WaveFiles& files);

}  // namespace quirval::waves
