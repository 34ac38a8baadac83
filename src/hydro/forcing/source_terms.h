// The explicit terms of the shallow-water equations: wind, Coriolis, moon and sun, waves, sources and rain.
#pragma once

#include "hydro/forcing/groundwater.h"
#include "hydro/forcing/water_sources.h"

namespace quirval::hydro {

/// The wind stress over the density of water is this coefficient times |W| W, with the wind W in m/s (Flather, 1976).
double wind_drag_coefficient(double wind_speed);

class SourceTerms {
 public:
  SourceTerms(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FeMesh& mesh);

  /// Sets `fu`, `fv`, `smh` and `pluie` from the flow at the start of the step.
  void prosou();

  WaterSources& sources() { return sources_; }
  GroundwaterExchange& groundwater() { return groundwater_; }

 private:
  void add_wind();
  void add_rain();
  void add_coriolis();
  void add_wave_forces();
  void read_wave_forces();
  void extend(Vector& field) const;

  FlowState& state_;
  ForcingFields& forcing_ = state_.forcing;
  const FlowSettings& settings_;
  FlowFiles& files_;
  const FeMesh& mesh_;
  WaterSources sources_;
  GroundwaterExchange groundwater_;
  bool wave_forces_read_ = false;
  bool forces_zero_ = false;  ///< nothing has added to `fu` and `fv` since they were last cleared
};

}  // namespace quirval::hydro
