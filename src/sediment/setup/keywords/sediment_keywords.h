// Where each keyword of DNRDICO goes.
#pragma once

#include "sediment/setup/sediment_files.h"
#include "sediment/setup/sediment_settings.h"
#include "steering/keywords.h"

namespace quirval::sediment {

void bind_sediment_files(const Keywords& keywords, SedimentFiles& files);

/// All but the output variables and the layers of mud. Each value is checked on its own.
SedimentSettings sediment_settings_from(const Keywords& keywords, Caller caller);

/// Gives each list of the mud one value for each layer. Stops if a list that the checked settings need is too short.
void bind_mud_layers(const Keywords& keywords, SedimentSettings& settings);

}  // namespace quirval::sediment
