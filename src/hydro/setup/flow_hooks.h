// What a study may adapt in the flow module. The defaults change nothing.
#pragma once

#include <functional>
#include <span>

#include "hydro/estimation/zones.h"
#include "hydro/oil/oil_release.h"
#include "hydro/setup/flow_state.h"
#include "library/advection/particles/particle_hooks.h"
#include "library/mesh/mesh_hooks.h"

namespace quirval::hydro {

using StateHook = std::function<void(FlowState& state, const FeMesh& mesh)>;

inline void leave_state(FlowState&, const FeMesh&) {}

struct FlowHooks {
  MeshHooks mesh = {};
  CoordinateHook to_file = {};  ///< undoes `mesh.corrxy` on the coordinates that go into a results file
  ParticleHooks particles = {};
  OilHooks oil = {};
  EstimationHooks estimation = {};

  StateHook masking_user_hook = leave_state;    ///< may clear `masks.maskel`, if the keyword asks for it
  StateHook after_bottom_hook = leave_state;    ///< when the bottom is ready, before the initial state
  StateHook corstr = leave_state;               ///< may change the friction coefficient, in every pass
  StateHook before_sources_hook = leave_state;  ///< in every pass
  StateHook utimp_quirval2d = leave_state;      ///< may print, at the start and after every step
};

}  // namespace quirval::hydro
