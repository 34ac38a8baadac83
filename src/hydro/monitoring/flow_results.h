// The output variables of the flow: where each row finds its values, and those that are derived for the purpose.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "hydro/monitoring/fourier_analysis.h"
#include "hydro/setup/flow_state.h"
#include "library/results/output.h"

namespace quirval::hydro {

class FlowResults {
 public:
  /// All three arguments must outlive this object.
  FlowResults(const FlowSettings& settings, const FeMesh& mesh, FlowState& state);
  FlowResults(const FlowResults&) = delete;
  FlowResults& operator=(const FlowResults&) = delete;

  VariableSet variables() const { return {settings_.output.variables, varsor_, mesh_.npoin}; }

  /// The vector of a fixed row that is no field of the state. It is made, full of zeros, when first asked for.
  Vector& derived(OutputRow row);

  /// The rows that are taken from a previous computation and compared with a reference.
  std::vector<bool> variables_to_read() const;

  /// Brings the maxima and the Fourier analysis up to date, and derives what the schedule wants at this step.
  void preres_quirval2d(const OutputSchedule& schedule);

 private:
  void link_state();
  void derive(OutputRow row);
  void sum_tracers();
  void track_maximum(OutputRow value_row, OutputRow time_row);
  void print_listed_points() const;

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  FlowState& state_;
  std::array<Vector, row_of(OutputRow::first_tracer)> derived_;
  std::optional<FourierAnalysis> fourier_;
  std::vector<Vector*> varsor_;
  bool maxima_started_ = false;
};

}  // namespace quirval::hydro
