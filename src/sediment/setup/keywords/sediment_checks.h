// Sediment settings that do not go together.
#pragma once

#include "sediment/setup/sediment_files.h"
#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

void check_teta(double teta);

/// Corrects what can be corrected, unnames the files that the run will not read, and stops at anything else.
void check_sediment_settings(SedimentSettings& settings, SedimentFiles& files);

/// Stops if the concentrations of the layers do not suit the consolidation model.
void check_mud_layers(const SedimentSettings& settings);

}  // namespace quirval::sediment
