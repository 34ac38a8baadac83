// What the propagation step makes of elements that are partly dry: a corrected free surface, and a porosity.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval::hydro {

/// Gives each element its own values of the free surface, `zflats(element, k)`, in which dry ground that stands above
/// the water no longer pushes it. The surface is linear or quasi-bubble; `zflats` takes the room that it needs.
void corrsl(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh);

/// One porosity for each element: 1, unless the surface at its deepest point lies between its lowest and its highest
/// bottom; then that depth over the range of the bottom, and at least 0.3.
void poros(Vector& porosity, const Vector& zf, const Vector& depth, const FeMesh& mesh);

}  // namespace quirval::hydro
