// The sediment module's settings, from its dictionary DNRDICO and its steering file DNRCAS.
#pragma once

#include "sediment/setup/sediment_files.h"
#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// Reads both files from the working directory, fills the file table without opening anything, and corrects or refuses
/// settings that do not go together. It may switch the language.
SedimentSettings lecdon_dunaris(SedimentFiles& files, Caller caller);

}  // namespace quirval::sediment
