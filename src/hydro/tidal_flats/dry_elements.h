// What the propagation step makes of elements that are partly dry: a corrected free surface, and a porosity.
#pragma once

#include <vector>

#include "library/mesh/mesh.h"

namespace quirval::hydro {

/// Gives each element its own values of the free surface, `zflats(element, k)`, in which dry ground that stands above
/// the water no longer pushes it. The surface is linear or quasi-bubble; `zflats` takes the room that it needs.
void corrsl(Vector& zflats, const Vector& surface, const Vector& zf, const FeMesh& mesh);

/// One porosity for each element: 1, unless the surface at its deepest point lies between its lowest and its highest
/// bottom; then that depth over the range of the bottom, and at least 0.3.
void poros(Vector& porosity, const Vector& zf, const Vector& depth, const FeMesh& mesh);

/// A point with less water than this is dry for the flats: it has nothing to give, m.
inline constexpr double flats_dry_depth = 1e-3;

/// (element, k): 0 at a vertex whose bottom stands above the head, surface plus u²/2g, of the deepest other vertex of
/// the element, if that is wet, and onto which the element's water runs, or which is dry; 1 elsewhere. The element's
/// water cannot climb onto such a vertex; a vertex whose water drains into the element keeps 1. The velocities may
/// have more points than the depth: the vertices come first. An element that holds water at a point of `fixed`, whose
/// velocity is prescribed, on a bottom above the water of the element's deepest other vertex keeps 1 at every vertex:
/// that velocity does not answer the surface, so the perched water leaves only by what the element carries, and cut
/// there it would stand above its neighbours for good.
void find_reach(Vector& reach, const Vector& hn, const Vector& zf, const Vector& un, const Vector& vn, double gravity,
                const std::vector<char>& fixed, const FeMesh& mesh);

/// Marks with 1 each dry point whose bottom stands above the water of all its wet neighbours, and whose neighbours
/// below it (wet, or with a lower bottom) lie in two groups or more around it: the point of a ridge between two waters,
/// or between water and lower land, which the elements of both sides share. Water that reached it would pass from one
/// side to the other. 0 elsewhere: a shore point, whose ground rises behind it, fills and dries as before.
void find_dry_bridges(std::vector<char>& bridges, const Vector& hn, const Vector& zf, const FeMesh& mesh);

}  // namespace quirval::hydro
