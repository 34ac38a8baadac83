// Which keyword of the dictionary Q2DDICO feeds which setting and which file.
#pragma once

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_settings.h"
#include "steering/keywords.h"

namespace quirval::hydro {

/// The settings as the keywords give them. Each value is checked by itself, not yet against the others.
FlowSettings flow_settings_from(const Keywords& keywords);

void bind_flow_files(const Keywords& keywords, FlowFiles& files);

/// The keyword that gives a file its name.
const Keyword& file_keyword(const Keywords& keywords, FlowFile file);

}  // namespace quirval::hydro
