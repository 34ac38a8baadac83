// Breaches: stretches of dyke whose bottom sinks, once a time has come or a water level is reached.
#pragma once

#include <optional>
#include <vector>

#include "frame/text/text_input.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// With any other number the breach never opens.
enum class BreachTrigger { time = 1, mean_level = 2, test_point = 3 };

struct Breach {
  BreachTrigger trigger = BreachTrigger::time;
  std::optional<double> start_time = {};  ///< s; none while it waits, or if it is switched off by a negative time
  double duration = 0.0;                  ///< s
  double crest_level = 0.0;               ///< the highest bottom of its nodes at the start, m
  double final_level = 0.0;               ///< m
  double trigger_level = 0.0;             ///< m
  int test_point = no_point;
  std::vector<int> nodes = {};
};

/// Reads the breaches, and finds the nodes in the band along each of their lines.
std::vector<Breach> lecbreach(TextInput& input, const FeMesh& mesh, const Vector& zf);

/// Starts the breaches whose level is reached, and lowers those that have started. The depth stays, and so does the
/// volume. Returns whether the bottom has moved.
bool breach(std::vector<Breach>& breaches, double time, FlowFields& flow);

}  // namespace quirval::hydro
