// The wave module: its files, settings and meshes, which last for the whole run.
#pragma once

#include <optional>

#include "frame/output_variables.h"
#include "library/mesh/mesh.h"
#include "waves/setup/wave_files.h"
#include "waves/wave_hooks.h"
#include "waves/wave_settings.h"

namespace quirval::waves {

inline constexpr const char* wave_module_name = "ONDRAKE";

struct WaveModule {
  WaveFiles files;
  const WaveSettings settings;
  const OutputTable outputs;
  WaveHooks hooks = {};
  FeMesh mesh = {};                   ///< Cartesian, even if its coordinates are degrees
  std::optional<FeMesh> mesh3d = {};  ///< its copies on the direction planes; only the restart file needs them
};

/// Reads the steering file, opens the files and reads the meshes.
WaveModule open_wave_module(const WaveHooks& hooks = {}, UnitCounter* units = nullptr);

}  // namespace quirval::waves
