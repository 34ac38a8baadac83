// Latitudes, element coordinates, areas and boundary normals.
#pragma once

#include <span>

#include "library/mesh/mesh.h"
#include "library/mesh/mesh_hooks.h"

namespace quirval {

/// The latitude φ = 2 atan(exp(y / R) tan(π/4 + φ0/2)) − π/2 of Mercator ordinates y, m; φ0 is in degrees.
void mercator_latitudes(std::span<double> coslat, std::span<double> sinlat, double origin_latitude,
                        std::span<const double> y);

/// Fills `coslat` and `sinlat`. The hook sees those of the base, and the other planes repeat them.
void set_latitudes(FeMesh& mesh, double origin_latitude, const LatitudeHook& corlat);

/// The values of a linear vector at the vertices of each element: (element, k).
Vector pttoel(std::string name, const Vector& values, const FeMesh& mesh);

/// Fills `xel`, `yel`, `surfac` and, for triangles, `surdet`. Stops at the first triangle without a positive area.
void set_element_geometry(FeMesh& mesh);

/// Fills the lengths, heights and normals of the boundary of a mesh of triangles.
void boundary_normals(FeMesh& mesh);

}  // namespace quirval
