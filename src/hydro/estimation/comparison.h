// The records of a direct run beside the measurements, and the cost of their differences.
#pragma once

#include "hydro/estimation/search.h"
#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// One value of each unknown at every point: a state of the flow, or something that pairs with one.
struct FlowLevel {
  Vector h, u, v;
};

/// Zeros, in the discretisations of the flow.
FlowLevel zero_level(const FlowSettings& settings, const FeMesh& mesh, const char* h, const char* u, const char* v);

/// Sets the first values of `weights` to the areas that the vertices stand for in a field of `elm`, m².
void vertex_weights(Vector& weights, Discretisation elm, const Vector* mask, const FeMesh& mesh);

/// Made after a direct run. The measurements are the records of the same numbers in the reference file.
class Comparison {
 public:
  /// `steps` is the length of that run. Stops if its results lack a record that has to be compared.
  Comparison(const FlowSettings& settings, const FeMesh& mesh, const DryMasks& masks, FlowFiles& files, int steps);

  /// Only the last record counts, once for each step.
  bool steady() const { return steady_; }
  bool has_every_step() const { return last_record_ + 1 == steps_ + first_record_; }
  int steps() const { return steps_; }
  int last_record() const { return last_record_; }

  /// Reads the depth and the velocity of a record of the results, counted from 0. Returns its time, s.
  double read_results(int record, Vector& h, Vector& u, Vector& v);
  /// Loads the measurements of a record and their weights. Stops unless they were made at the time of the results.
  void mesures(int record);

  /// Σ α1 (h − hd)² + α2 |u − ud|² over the vertices; for the celerity, g (√h − √hd)² stands for (h − hd)².
  double cost_function(const FlowLevel& level) const;
  /// Its derivatives with respect to the level.
  void cost_derivatives(const FlowLevel& level, FlowLevel& derivatives) const;

  /// Over the whole run.
  Misfit misfit();

 private:
  bool compares_celerity() const {
    return settings_.estimation.cost_function_option == CostFunction::celerity_and_velocity;
  }
  std::string_view name_of(OutputRow row) const;

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  const DryMasks& masks_;
  FileDescriptor& results_;
  FileDescriptor& reference_;
  bool steady_;
  int steps_;
  int first_record_;  ///< that of step 1
  int last_record_;
  FlowLevel measured_;
  Vector alpha1_, alpha2_;
};

}  // namespace quirval::hydro
