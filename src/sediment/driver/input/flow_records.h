// The flow of a run without the flow module, record by record from a results file.
#pragma once

#include "sediment/driver/input/stored_fields.h"

namespace quirval::sediment {

/// The time loop of such a run.
struct CyclePlan {
  double time_step = 0.0;  ///< s
  int cycle_total = 1;
  int steps_per_cycle = 1;
  int subiteration_count = 1;
};

/// The plan as the steering file gives it.
CyclePlan plan_cycles(const StandAloneSettings& settings);

/// The sediment keeps the discharges and the free surface of the file, and finds its own depth over the moving bottom.
class FlowRecords {
 public:
  /// Reads the starting record into the state. The records of an unsteady flow set the time step and the length of a
  /// cycle in `plan`. The settings, the files and the state must outlive the object.
  FlowRecords(const SedimentSettings& settings, SedimentFiles& files, SedimentState& state, CyclePlan& plan);
  FlowRecords(const FlowRecords&) = delete;
  FlowRecords& operator=(const FlowRecords&) = delete;

  /// Goes back to the starting record. Stops if the file does not hold a cycle from there.
  void start_cycle(const CyclePlan& plan);

  /// Reads the record at the end of the step, towards which `advance` will move the flow.
  void read_next(int subiteration_count);

  /// Moves the flow on by one sub-iteration.
  void advance();

 private:
  void survey_file(CyclePlan& plan);
  void read_start();
  void rescue_dunaris_notperma(const RowFlags& found);

  const SedimentSettings& settings_;
  FileDescriptor& file_;
  SedimentState& state_;
  RowFlags wanted_;
  int record_count_ = 0;
  int start_record_ = 0;  ///< from 0
  int record_ = 0;        ///< the one read last
  /// These first receive the record, then become the changes in one sub-iteration.
  Vector del_qu_, del_qv_, del_z_, del_uw_;
  Vector record_bottom_;
  std::vector<Vector*> record_fields_;  ///< where each row of a record goes
};

}  // namespace quirval::sediment
