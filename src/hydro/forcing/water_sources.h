// Water that enters or leaves at nodes, with its momentum and its tracers: point sources and the ends of structures.
#pragma once

#include <algorithm>
#include <vector>

#include "hydro/forcing/numbered_series.h"
#include "hydro/setup/flow_files.h"

namespace quirval::hydro {

/// The least depth over which a source's water mixes into the flow, m.
inline constexpr double least_mixing_depth = 0.1;

/// How fast a source of `discharge` renews the water of its node, 1/s, which holds `depth` over `area`: Q / (h A),
/// with h at least `least_mixing_depth`.
inline double renewal_rate(double discharge, double depth, double area) {
  return discharge / (std::max(depth, least_mixing_depth) * area);
}

/// A source whose node is masked all round does nothing.
class WaterSources {
 public:
  /// Attaches the point sources to their nodes and reads their file.
  WaterSources(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh);

  /// Gives the point sources their mean discharge over the step, and their tracer values at the clock's time.
  void update_point_sources();

  /// Sets `smh`, and adds the momentum of the sources to `fu` and `fv`, and their renewal rates to the sources. Returns
  /// whether a source had momentum to add.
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
  void for_active_sources(Visit visit);

  FlowState& state_;
  const FlowSettings& settings_;
  const FeMesh& mesh_;
  NumberedSeries series_;
  Vector area_;                           ///< [point]: integral of its basis function over the unmasked elements, m²
  std::vector<double> inflow_discharge_;  ///< [point]: m³/s, its inflows summed; 0 outside `mix_tracer`
  std::vector<double> inflow_renewal_;    ///< [point]: 1/s, its inflows' renewal rates summed; 0 outside `add_to_flow`
};

}  // namespace quirval::hydro
