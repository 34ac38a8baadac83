// The explicit terms of the shallow-water equations: wind, Coriolis, moon and sun, waves, sources and rain.
#pragma once

#include "hydro/forcing/groundwater.h"
#include "hydro/forcing/water_sources.h"

namespace quirval::hydro {

/// The wind stress over the density of water is this coefficient times |W| W, with the wind W in m/s (Flather, 1976).
double wind_drag_coefficient(double wind_speed);

/// The rain rate of the settings, m/s; negative for evaporation.
double rain_rate(const ForcingSettings& forcing);

/// The rain over a step of `dt` seconds on a point that holds `depth`, m/s: the rate `asked`, but an evaporation that
/// takes no more than that depth, so that depth + dt · rate ≥ 0 as computed.
double rain_over_step(double asked, double depth, double dt);

/// `pluie` by `rain_over_step` on the depths `hn` at the start of the step. Water that enters during the step is not
/// counted on.
void let_rain_fall(Vector& pluie, double asked, const Vector& hn, double dt);

/// The Coriolis parameter f at a point, 1/s: 2Ω sin φ on a spherical mesh, the uniform coefficient otherwise.
double coriolis_parameter(const FeMesh& mesh, const ForcingSettings& forcing, int point);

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

  /// The velocities at the start of the last step and of this one, with their time steps, for the Coriolis term.
  struct StartVelocities {
    Vector u, v;
    double dt = 0.0;  ///< s
    int step = -1;    ///< whose start they are; −1 before the first
  };
  StartVelocities last_start_, this_start_;
};

}  // namespace quirval::hydro
