// DUNARIS, the sediment module: driven step by step by a flow module, or alone from a file of flow results.
#pragma once

#include <optional>

#include "library/mesh/control_sections.h"
#include "sediment/balances/bed_balance.h"
#include "sediment/balances/section_fluxes.h"
#include "sediment/bed/sorting/sorting_profiles.h"
#include "sediment/bedload/bedload_step.h"
#include "sediment/driver/input/boundary_values.h"
#include "sediment/driver/input/flow_records.h"
#include "sediment/driver/output/bed_watch.h"
#include "sediment/driver/output/sediment_results.h"
#include "sediment/setup/flow_fields.h"
#include "sediment/setup/sediment_hooks.h"
#include "sediment/suspension/suspension_step.h"

namespace quirval::sediment {

/// One call of a coupled run.
struct CoupledStep {
  int step_counter = 0;  ///< of the flow
  int number_of_steps = 0;
  double flow_time = 0.0;  ///< s
  double time_step = 0.0;  ///< s, of all the flow steps that the call covers
  int percou = 1;          ///< their number
  bool bedload = false;    ///< due in this call
  bool suspension = false;
  int graphic_period = 1;
  int listing_period = 1;
  bool flow_frozen = false;  ///< the flow will not be computed again unless the sediment asks for it
};

class SedimentModule {
 public:
  /// Reads the mesh and the control sections. The files must be open; `tracing` must outlive
  /// the module.
  SedimentModule(SedimentFiles files, SedimentSettings settings, SedimentHooks hooks, TracingContext& tracing);
  SedimentModule(const SedimentModule&) = delete;
  SedimentModule& operator=(const SedimentModule&) = delete;

  /// Starts a coupled run, and writes its first results. Called again, it starts afresh.
  void initialise(const FlowFields& flow, const CoupledStep& call);

  /// Moves the sediment and gives the flow its new bottom. Returns whether the flow may stay frozen.
  bool step(const FlowFields& flow, const CoupledStep& call);

  /// The whole of a run without a flow module.
  void run_stand_alone();

  const SedimentSettings& settings() const { return settings_; }
  const SedimentState& state() const { return state_; }
  const FeMesh& mesh() const { return mesh_; }
  SedimentFiles& files() { return files_; }

 private:
  // initialisation.cpp
  void read_control_sections();
  void check_coupling(const CoupledStep& call) const;
  void set_up_mesh();
  PreviousComputation read_stored_fields();
  void start(const PreviousComputation& previous);
  void start_processes();
  void start_balances();
  void report_initial_state();

  // initial_transport.cpp
  void init_transport(bool concentrations_given);
  void initial_suspension(bool concentrations_given);
  void equilibrium_concentrations();

  // sediment_module.cpp
  void enter_time_loop() const;
  void begin_step(int step, double dt);
  void update_stand_alone_flow();
  void mask_dry_elements();
  void follow_bed(int cycle_number);
  void end_step(int validation_step);

  // subiteration.cpp
  void begin_subiteration(int subiteration);
  void update_shear_stress();
  void move_sediment();
  void move_bedload();
  void move_suspension();
  void slide();
  void consolidate();
  void update_layers(const PerClass& evolution, std::string_view trace);
  void report_balances();

  template <class Stage>
  void traced(std::string_view before, std::string_view after, Stage stage) {
    settings_.traced(before, after, stage);
  }

  SedimentFiles files_;
  const SedimentSettings settings_;
  const SedimentHooks hooks_;
  TracingContext& tracing_;
  FeMesh mesh_;
  SedimentState state_;
  std::vector<ControlSection> chain_;  ///< from the sections file, or else from the steering file
  FlowFields flow_;                    ///< of the present call
  OutputSchedule schedule_;
  CyclePlan plan_;

  std::optional<SedimentResults> results_;
  std::optional<BoundaryForcing> boundary_forcing_;
  std::optional<FlowRecords> flow_records_;
  std::optional<ConstantFlowTest> constant_flow_test_;
  std::optional<BedloadStep> bedload_;
  std::optional<SortingProfiles> sorting_;
  std::optional<SuspensionStep> suspension_;
  std::optional<BedBalance> bed_balance_;
  std::optional<SectionFluxes> section_fluxes_;
};

}  // namespace quirval::sediment
