// The balance of each tracer in a finite-volume run.
#pragma once

#include "hydro/finite_volumes/kinetic/deferred_tracers.h"

namespace quirval::hydro {

class FiniteVolumeTracerBalance {
 public:
  /// `moved` is null if the scheme moves no tracer. All arguments must outlive this object.
  FiniteVolumeTracerBalance(const FlowSettings& settings, const FeMesh& mesh, const FlowState& state,
                            const DeferredTracers* moved);

  /// Books the step that has just been computed, or the initial state at step 0, and prints what is due.
  void bilant1();

 private:
  /// In the tracer's unit times m³.
  struct Budget {
    double initial = 0.0;
    double quantity = 0.0;
    double entered = 0.0;     ///< through the liquid boundaries, since the start
    double prescribed = 0.0;  ///< the part of it that came with prescribed values
    double created = 0.0;     ///< by sources, since the start

    double lost() const { return initial + entered + created - quantity; }
  };

  double quantity_of(const TracerFields& tracer);
  double incident_outflow(const TracerFields& tracer);
  static void print_step(const Budget& budget, const TracerExchange& exchange, double incident);

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  const FlowState& state_;
  const DeferredTracers* moved_;
  std::vector<Budget> budgets_;
  Vector masked_areas_, boundary_discharge_;
};

}  // namespace quirval::hydro
