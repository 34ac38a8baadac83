// The tracers of a finite element flow: their boundaries, their step and their balances.
#pragma once

#include "hydro/setup/flow_state.h"
#include "library/advection/tracers/tracer_balance.h"
#include "library/advection/tracers/tracer_step.h"

namespace quirval::hydro {

/// Sets the kinds of the boundary points, which all tracers share, from the direction of the flow.
void classify_tracer_boundaries(FlowState& state, const FlowSettings& settings, const FeMesh& mesh);

class FlowTracers {
 public:
  /// The mesh must be complete and its liquid boundaries numbered. All arguments must outlive this object.
  FlowTracers(const FlowSettings& settings, const FeMesh& mesh, FlowState& state, SolverWorkspace& workspace);

  /// Carries one tracer with the water of the flow step that has just been made.
  void advance(int tracer);
  /// Of the initial state, or of the tracer that was advanced last.
  void balance(int tracer);

 private:
  CarryingFlow carrying_flow() const;

  const FlowSettings& settings_;
  FlowState& state_;
  TracerStep step_;
  std::vector<TracerBalance> balances_;
  std::vector<double> flbtra_;
};

}  // namespace quirval::hydro
