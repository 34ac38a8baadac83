// The flow module: its files, settings, mesh and fields, which last for the whole run.
#pragma once

#include "frame/morevan/writer.h"
#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_hooks.h"
#include "hydro/setup/flow_settings.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

inline constexpr const char* flow_module_name = "QUIRVAL2D";

struct FlowModule {
  FlowFiles files;
  const FlowSettings settings;
  FlowHooks hooks = {};
  FeMesh mesh = {};
  MeshLabel label = {};  ///< what results files say about the mesh
  FlowState state = {};
};

/// Reads the mesh and allocates the fields. The files must be open.
void point_quirval2d(FlowModule& module);

}  // namespace quirval::hydro
