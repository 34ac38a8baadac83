// What a study may adapt in the sediment module.
#pragma once

#include <functional>

#include "frame/morevan/geometry.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

using StateHook = std::function<void(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh)>;

inline void leave_state(SedimentState&, const SedimentSettings&, const FeMesh&) {}

/// Lays the rigid bed 100 m below the bottom.
void deep_rigid_bed(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

/// One layer with the initial fractions.
void uniform_composition(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

/// 10 cm of mud in each layer and, in a mixed bed, the sand that the initial fractions call for.
void uniform_mud_layers(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

/// The initial concentration of each class, everywhere.
void uniform_concentrations(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

struct SedimentHooks {
  CoordinateHook corrxy = {};   ///< on the coordinates of the geometry file, as they are read
  CoordinateHook to_file = {};  ///< undoes it on those that go into a results file

  /// May set the flow, the waves and the bottom: at a fresh start, and before each step unless the flow is steady.
  StateHook condim_dunaris = leave_state;
  StateHook noerod = deep_rigid_bed;  ///< sets `zr`, unless a previous computation gives it
  /// Sets `nlayer` and the thicknesses and fractions of a graded bed. The stack is then fitted to `zf` − `zr`.
  StateHook set_initial_composition = uniform_composition;
  /// Sets the thicknesses, fractions and concentrations of all layers of a mud or mixed bed, which is fitted likewise.
  StateHook set_initial_mud_layers = uniform_mud_layers;
  StateHook set_initial_concentrations = uniform_concentrations;
  StateHook before_conlit_hook = leave_state;  ///< in every sub-iteration, before the boundary values
};

}  // namespace quirval::sediment
