// Water that enters or leaves at nodes, with its momentum and its tracers: point sources and the ends of structures.
#pragma once

#include <vector>

#include "hydro/forcing/numbered_series.h"
#include "hydro/setup/flow_files.h"

namespace quirval::hydro {

/// The least depth over which a source's water mixes into the flow, m.
inline constexpr double least_mixing_depth = 0.1;

/// A source whose node is masked all round does nothing.
class WaterSources {
 public:
  /// Attaches the point sources to their nodes and reads their file.
  WaterSources(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh);

  /// Gives the point sources their mean discharge over the step, and their tracer values at the clock's time.
  void update_point_sources();

  /// Sets `smh`, and adds the momentum of the sources to `fu` and `fv`. Returns whether a source had momentum to add.
  bool add_to_flow();

  /// Sets the source terms of all tracers, their decay included, and the mass that the sources bring in the step.
  void difsou();

 private:
  double debsce(int source);
  double trsce(int source, int tracer);
  void update_areas();
  void set_decay(TracerFields& fields, const Tracer& tracer) const;
  void mix_tracer(int tracer);

  /// Calls `visit(source, is_structure)`.
  template <class Visit>
  void for_active_sources(Visit visit) const;

  FlowState& state_;
  const FlowSettings& settings_;
  const FeMesh& mesh_;
  NumberedSeries series_;
  Vector area_;                        ///< [point]: integral of its basis function over the unmasked elements, m²
  std::vector<double> net_discharge_;  ///< [point]: m³/s; 0 outside `mix_tracer`
};

}  // namespace quirval::hydro
