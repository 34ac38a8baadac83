// What a study may adapt in the flow module. The defaults change nothing.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "hydro/estimation/zones.h"
#include "hydro/forcing/meteo.h"
#include "hydro/friction/zone_file.h"
#include "hydro/oil/oil_release.h"
#include "hydro/propagation/friction_term.h"
#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_state.h"
#include "library/advection/particles/particle_hooks.h"
#include "library/mesh/mesh_hooks.h"

namespace quirval::hydro {

using StateHook = std::function<void(FlowState& state, const FeMesh& mesh)>;

inline void leave_state(FlowState&, const FeMesh&) {}

/// A study's own tide, which takes the place of the prescribed elevations of the steering file.
struct StudyTide {
  std::function<bool(int boundary_point)> takes_level;  ///< the other points get no level at all
  /// The level, m, at a time, s. The points that take the tide are counted from 0, in boundary order.
  std::function<double(int tidal_point, double time)> level;
};

inline std::optional<StudyTide> no_study_tide(FlowFiles&, const FlowSettings&) { return std::nullopt; }

struct FlowHooks {
  MeshHooks mesh = {};
  CoordinateHook to_file = {};  ///< undoes `mesh.corrxy` on the coordinates that go into a results file
  ParticleHooks particles = {};
  OilHooks oil = {};
  EstimationHooks estimation = {};

  /// Gives each node its friction zone; it is handed the formatted data file.
  std::function<void(std::span<int> kfropt, FileDescriptor&, const FeMesh&)> friction_user = hydro::friction_user;
  /// Once, at the start of a run.
  std::function<std::optional<StudyTide>(FlowFiles&, const FlowSettings&)> read_tide = no_study_tide;
  /// Sets the wind and the pressure when no file gives them.
  std::function<void(ForcingFields&, const ForcingSettings&)> weather_without_file = steady_weather;
  /// Gives the drag of vertical structures at the points of the velocity, 1/s, if the keyword asks for it.
  std::function<void(Vector& drag_u, Vector& drag_v, const FlowState&, const FeMesh&)> dragfo = hydro::dragfo;

  StateHook masking_user_hook = leave_state;    ///< may clear `masks.maskel`, if the keyword asks for it
  StateHook after_bottom_hook = leave_state;    ///< when the bottom is ready, before the initial state
  StateHook corstr = leave_state;               ///< may change the friction coefficient, in every pass
  StateHook before_sources_hook = leave_state;  ///< in every pass
  StateHook incident_wave = leave_state;    ///< may set `boundary.cotond`, which starts at 0, in every sub-iteration
  StateHook porosity_hook = leave_state;    ///< may change `masks.porosity` whenever it has been computed
  StateHook utimp_quirval2d = leave_state;  ///< may print, at the start and after every step
};

}  // namespace quirval::hydro
