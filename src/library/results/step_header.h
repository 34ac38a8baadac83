// The lines that cut the listing into time steps and their stages.
#pragma once

#include "frame/listing.h"

namespace quirval {

/// The number of the step and its time, s, also split into days, hours and minutes.
void step_header(int step, double time);

/// A rule and the title of the stage that follows.
void stage_header(const Text& title);

}  // namespace quirval
