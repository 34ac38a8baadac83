// Whether a point lies in a polygon.
#pragma once

#include <span>

namespace quirval {

/// Whether (x, y) is inside the polygon or on one of its vertices; a point on a side may give either answer. The last
/// vertex is joined to the first. Stops if two vertices in a row coincide.
bool inpoly(double x, double y, std::span<const double> vertex_x, std::span<const double> vertex_y);

}  // namespace quirval
