// The places of the parameters in their record, for the reader and the writer alike.
#pragma once

#include "frame/morevan/header.h"

namespace quirval {

/// Reads, or writes, the record of ten parameters and the date that may follow it.
MorevanParameters read_parameters(RecordFile& file);
void write_parameters(RecordFile& file, const MorevanParameters& parameters);

}  // namespace quirval
