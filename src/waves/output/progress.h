// What the wave module says about its progress.
#pragma once

#include "frame/listing.h"

namespace quirval::waves {

enum class Stage { time_step, tracing, sources, interpolation, final_state };

struct Progress {
  int period = 1;  ///< of the listing, in wave steps
  int step = 0;
  double time = 0.0;      ///< s
  int subiterations = 1;  ///< of the source terms
};

/// Announces a stage, in French only, if the step is a multiple of the period.
void impr(Stage stage, const Progress& progress);

/// An empty line, then the lines of the message between two rules of asterisks.
void say_framed(const Text& message, int width = 39);

}  // namespace quirval::waves
