// The grains that roll and hop along the bed, and what they do to it in one sub-iteration.
#pragma once

#include <optional>
#include <vector>

#include "sediment/bedload/direction.h"
#include "sediment/bedload/exner_elements.h"
#include "sediment/bedload/exner_volumes.h"
#include "sediment/bedload/formulas/bijker_table.h"
#include "sediment/setup/flow_fields.h"

namespace quirval::sediment {

/// Both entries need the shear stress of the present flow. Cohesive classes have no bedload.
class BedloadStep {
 public:
  /// The settings and the complete mesh outlive the step.
  BedloadStep(const SedimentSettings& settings, const FeMesh& mesh);

  /// The discharges of the initial state, without the effects of slope and hiding: the norm of each class, and the
  /// total.
  void initial_discharges(SedimentState& state, const FlowFields& flow);

  /// Fills `state.bedload` and `state.flbcla`. The bottom and the layers are left to the caller.
  void bedload_main(SedimentState& state, const FlowFields& flow);

 private:
  void prepare_directions(const SedimentState& state, const FlowFields& flow);
  void bedload_solidischarge(int grain, SedimentState& state);
  void apply_formula(int grain, SedimentState& state);
  void bedload_evol(int grain, SedimentState& state);
  void drop_dry_evolution(int grain, SedimentState& state) const;
  void trace_class(std::string_view stage, int grain) const;

  const SedimentSettings& settings_;
  const FeMesh& mesh_;
  std::optional<BijkerTable> bijker_table_;
  std::optional<FiniteVolumeExner> volumes_;
  std::optional<FiniteElementExner> elements_;

  std::vector<ConditionKind> limtec_;
  NodalGradient bed_slope_, surface_slope_;
  TransportDirection current_;
  std::vector<TransportDirection> direction_;  ///< [class]
  Vector hiding_;
  Vector erodible_;  ///< volume of the grains of one class in the active layer over the area, m
};

enum class DredgingCall { start = 1, after_bedload = 2, end = 3 };

/// The entry to the dredging add-on, which is not installed: it stops the run.
void grundlox_coupling(DredgingCall call);

}  // namespace quirval::sediment
