// The start of the library, the CONFIG file, the request to stop and the elapsed time.
#pragma once

#include "frame/numerics/calendar.h"

namespace quirval {

/// Starts the parallel layer, then reads `CONFIG`.
void init_library();

/// Sets the language from the file `CONFIG` of the working directory; English when there is none. The number is taken
/// as it stands, even if it is neither 1 nor 2: the steering reader refuses it. The listing unit is read but every
/// unit is the standard output.
void read_config();

/// Asks the flow to stop after the current time step.
void request_stop();

/// Whether a stop was asked for. The flow driver asks once in each time step.
bool step_stop_check();

/// The local date and time of day.
DateTime clock_stamp();

/// Prints the duration of the run in days, hours, minutes and seconds.
void elapsed_time(const DateTime& start, const DateTime& end);

}  // namespace quirval
