// The results file and the printed fields of the sediment module.
#pragma once

#include "library/results/output.h"
#include "sediment/setup/sediment_files.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Writing never changes the state: what is derived for the output has storage of its own.
class SedimentResults {
 public:
  /// All three must outlive the object.
  SedimentResults(const SedimentSettings& settings, SedimentFiles& files, SedimentState& state);
  SedimentResults(const SedimentResults&) = delete;
  SedimentResults& operator=(const SedimentResults&) = delete;

  /// Writes and prints the state at the clock's time, if the schedule says so for `step`.
  void write(int step, const OutputSchedule& schedule);

  /// Compares the last record with the reference file, if the clock is at `validation_step`.
  void validate(int validation_step);

 private:
  void predes(int step);
  VariableSet variables() const;

  const SedimentSettings& settings_;
  SedimentFiles& files_;
  const SedimentState& state_;
  Vector free_surface_, q_, qu_, qv_, ks_;
  PerClass concentrations_;  ///< in the unit that the user asked for
  std::vector<Vector*> varsor_;
};

}  // namespace quirval::sediment
