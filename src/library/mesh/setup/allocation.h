// The first stage of a mesh: its counts, its connectivity and its coordinates.
#pragma once

#include <string>

#include "frame/morevan/geometry.h"
#include "library/mesh/mesh.h"

namespace quirval {

struct MeshOptions {
  std::string name = "MESH";
  Discretisation elm = Discretisation::linear;  ///< the richest that the module will use
  int nplan = 1;                                ///< at least 2 for a layered mesh
  MatrixStorage storage = {};
  bool spherical = false;
  bool finite_volumes = false;
};

/// Reads a geometry file. `reader.header()` then gives its origin and its date. Longitudes and latitudes have become
/// Mercator coordinates.
FeMesh almesh(MorevanReader& reader, const MeshOptions& options, CoordinateOptions coordinates = {});

/// The same from arrays. `neleb` counts the boundary triangles of a tetrahedral mesh.
FeMesh allocate_mesh(const FileConnectivity& connectivity, const FileCoordinates& coordinates,
                     const MeshOptions& options, int neleb = 0);

}  // namespace quirval
