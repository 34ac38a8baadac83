// The file from which a wave computation restarts. It is in double precision, on the prisms between the direction
// planes, and has one variable for each frequency, one for the depth, and one whose planes hold current and wind.
#pragma once

#include <string_view>

#include "frame/files/file_table.h"
#include "frame/morevan/geometry.h"
#include "library/mesh/mesh.h"
#include "waves/wave_state.h"

namespace quirval::waves {

/// What goes with the spectrum. The writer and the reader must be told the same.
struct StoredFields {
  bool wind = false;
  bool current = true;
  bool depth = true;
};

/// Stops if the grid has too many frequencies to be named, or too few planes for the fields.
void check_global_spectrum_fits(const GridSettings& grid, const StoredFields& stored);

/// Starts the file again. `to_file` is that of `write_mesh`.
void sor3d(FileDescriptor& file, std::string_view title, const FeMesh& mesh3d, const WaveState& state,
           const StoredFields& stored, const CoordinateHook& to_file = {});

/// Restores the time, the spectrum and the stored fields. A file of another mesh or grid stops the run.
void lecsui(FileDescriptor& file, const StoredFields& stored, WaveState& state);

}  // namespace quirval::waves
