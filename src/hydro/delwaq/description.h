// The text file that describes the binary ones to DELWAQ.
#pragma once

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_settings.h"

namespace quirval::hydro {

/// Times are in seconds, or in steps if a step is shorter than a second.
struct DelwaqExtent {
  int start_time = 0;
  int stop_time = 0;
  int record_interval = 0;
  int cells = 0;
  int exchanges = 0;
};

void write_delwaq_hyd(FlowFiles& files, const FlowSettings& settings, const DelwaqExtent& extent);

}  // namespace quirval::hydro
