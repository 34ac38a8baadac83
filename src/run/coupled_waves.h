// The wave module as the flow sees it.
#pragma once

#include <optional>

#include "hydro/driver/coupling.h"
#include "waves/driver/wave_driver.h"

namespace quirval {

class CoupledWaves : public hydro::WaveCoupling {
 public:
  /// Sets the module up from its steering file. `flow_points` counts the vertices of the flow's mesh; the flow calls
  /// the waves every `coupling_period` steps.
  CoupledWaves(const waves::WaveHooks& hooks, UnitCounter& units, TracingContext& tracing, int flow_points,
               int coupling_period);

  /// Starts a new computation, each time that it is called.
  void initialise(hydro::FlowState& flow) override;
  void advance(hydro::FlowState& flow) override;

  void close();

 private:
  std::span<double> at_vertices(Vector& field) const;
  waves::FlowInput input_from(hydro::FlowState& state) const;
  waves::WaveOutput output_to(hydro::FlowState& state) const;

  waves::WaveModule module_;
  TracingContext& tracing_;
  std::optional<waves::WaveDriver> driver_;
  int flow_points_;
  int coupling_period_;
};

}  // namespace quirval
