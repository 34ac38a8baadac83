// Suspended transport: each class is eroded, carried, mixed and laid down again.
//
//   ∂C/∂t + u · ∇C = div(h K ∇C) / h + (E − ws R C) / h,   with R the near-bed over the depth-mean concentration
#pragma once

#include <optional>
#include <vector>

#include "library/advection/characteristics/streamline.h"
#include "library/advection/tracers/tracer_step.h"
#include "sediment/balances/suspension_balance.h"
#include "sediment/suspension/advecting_flow.h"
#include "sediment/suspension/bed_exchange.h"

namespace quirval::sediment {

class SuspensionStep {
 public:
  /// All arguments must outlive this object, and the mesh must be complete.
  SuspensionStep(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh, TracingContext& tracing);
  SuspensionStep(const SuspensionStep&) = delete;
  SuspensionStep& operator=(const SuspensionStep&) = delete;

  /// One sub-iteration: renews `cs`, `suspension` and the layers of a mud or mixed bed. The caller moves the bottom.
  void suspension_main(const FlowFields& flow);

 private:
  void suspension_computation(const FlowFields& flow, int grain);
  void choose_boundary_types(int grain);
  void impose_equilibrium_inflow(int grain);
  void follow_characteristics(int grain);
  void build_sources();
  void advect_and_diffuse(const FlowFields& flow, int grain);
  void suspension_listing(int grain);
  void report(int grain);
  void sum_classes();

  SedimentState& state_;
  const SedimentSettings& settings_;
  const FeMesh& mesh_;

  BedExchange exchange_;
  AdvectingFlow water_;
  TracerBoundaryValues boundary_values_;  ///< of the class in hand
  TracerConditions conditions_;
  std::optional<Streamline> streamline_;
  SolverWorkspace workspace_;
  std::optional<TracerStep> plain_step_, corrected_step_;  ///< without and with the convection correction
  std::vector<SuspensionBalance> balances_;  ///< [class], from the first step on; empty without the mass balance

  Vector disp_;             ///< dispersion tensor, m²/s
  Vector ctild_;            ///< concentration at the feet of the characteristics
  Vector cst_;              ///< concentration at the end of the sub-iteration
  Vector settling_;         ///< concentration from which the deposit was taken
  Vector explicit_source_;  ///< 1/s
  Vector implicit_source_;  ///< m/s
  Vector flbtra_;           ///< [boundary point]: grains that leave, m³/s
  Vector courant_;
};

}  // namespace quirval::sediment
