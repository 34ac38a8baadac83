// The flow module's settings, from its dictionary Q2DDICO and its steering file Q2DCAS.
#pragma once

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_settings.h"

namespace quirval::hydro {

/// Reads both files from the working directory, fills the file table (`FlowFiles files("QUIRVAL2D", flow_file_slots)`)
/// without opening anything, and corrects or refuses settings that do not go together. It may switch the language.
FlowSettings lecdon_quirval2d(FlowFiles& files);

}  // namespace quirval::hydro
