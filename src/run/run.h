// One run, from the banner to the elapsed time.
#pragma once

#include "study/study.h"

namespace quirval {

/// Runs the case of the working directory. An error throws `Stop`, and the files close as it passes.
void run(const Study& study);

}  // namespace quirval
