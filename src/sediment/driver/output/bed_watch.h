// How far the bed has moved: for the listing, and for the decisions that hang on it.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Prints the extremes of the total evolution and, if bedload was due, those of the last sub-iteration, with a warning
/// where they are large for the active layer.
void print_extreme_evolutions(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

/// Whether the total evolution exceeds the critical share of the depth somewhere. If so it names the worst point.
bool reports_excessive_evolution(const SedimentState& state, const SedimentSettings& settings, int cycle_number);

/// Stops the run when one step has moved the bed somewhere by more than the depth of the deepest water: no step of a
/// sound computation does that, and the flow that moved it no longer stands for the bed. `depth` is the flow's depth
/// over the whole mesh at the start of the step.
void refuse_runaway_bed(const Vector& evolution, const Vector& depth, int step, double time, const FeMesh& mesh);

/// Decides how long a frozen flow still fits the bed.
class ConstantFlowTest {
 public:
  /// `ratio` is the share of the depth by which the bed may move.
  ConstantFlowTest(const Vector& depth, double ratio);

  /// Takes in the evolution of a sub-iteration, and says whether the flow is to stay frozen.
  bool keeps_frozen(bool flow_frozen, const Vector& evolution, const Vector& depth);

 private:
  double ratio_;
  Vector ecpl_;  ///< evolution since the flow was last computed, m
  Vector hcpl_;  ///< the depth at that time, m
};

}  // namespace quirval::sediment
