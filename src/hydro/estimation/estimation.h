// The estimation of the bottom friction from measurements, which runs the whole flow computation again and again.
#pragma once

#include <functional>

namespace quirval::hydro {

class AdjointSweep;
struct FlowModule;

/// What the estimation asks of one run of the flow driver. As it starts, it describes a plain run.
struct EstimationRun {
  /// The bottom and the friction are read from the user's files. Otherwise they stay as they are.
  bool reads_bed = true;
  /// Called as soon as they have been read.
  std::function<void()> after_fonstr = [] {};
  /// The run goes backwards through this sweep, and leaves the results file alone.
  AdjointSweep* adjoint = nullptr;
};

/// One initialisation and time loop of the module.
using FlowRunner = std::function<void(const EstimationRun&)>;

/// Searches by the method of the settings, and writes the friction found, with the bottom, to the binary results file.
void identify_parameters(FlowModule& flow, const FlowRunner& run_flow);

}  // namespace quirval::hydro
