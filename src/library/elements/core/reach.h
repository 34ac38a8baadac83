// The vertices of a triangle that its water cannot reach, and the fluxes that keep clear of them.
//
// Three values of a triangle that sum to 0, each leaving one vertex, are the flux ∫ F · ∇φk of one vector F. Where a
// dry vertex c stands above the water of the triangle, the flux loses its part along ∇φc: nothing runs onto c, and
// what runs between the other two vertices is kept. A triangle with two such vertices moves no water.
#pragma once

#include <array>

#include "library/objects/vector.h"

namespace quirval {

struct FeMesh;

/// Takes from the values w(e, k) of each triangle, k = 0 to 2, the part that runs toward a vertex whose `reach(e, k)`
/// is 0. `reach` holds one value for each triangle and vertex, 1 where the water reaches; each triangle's values in
/// `w` must sum to 0.
void keep_within_reach(Vector& w, const Vector& reach, const FeMesh& mesh);

/// The same for the element matrix of a flux, whose term (i, j) leaves vertex i for a unit value at point j: `t`
/// holds the terms (i, i) and `xm` the others, laid out as `matriy` lays them for `rows` × `cols` local points.
/// Only the rows of linear triangles are changed; a symmetric matrix stays symmetric.
void keep_within_reach(Vector& t, Vector& xm, int rows, int cols, bool symmetric, const Vector& reach,
                       const FeMesh& mesh);

/// The same for the element matrix of a gradient, whose term (i, j) is ∫ φi ∂φj along `axis` (0 or 1) for a unit value
/// at linear point j: the gradient loses its part toward the vertices out of reach, as the fluxes do. `basis` holds the
/// integral of each row's φi by element, laid out as `vectos` lays it for `rows` local points.
void keep_gradient_within_reach(Vector& t, Vector& xm, int rows, int axis, const Vector& basis, const Vector& reach,
                                const FeMesh& mesh);

/// The part of a vector (x, y) in element e that runs toward its vertices out of reach: along ∇φc for one such
/// vertex c, the whole of it for two or more, none for none. A gradient that loses it matches the fluxes above.
std::array<double, 2> part_out_of_reach(int e, double x, double y, const Vector& reach, const FeMesh& mesh);

}  // namespace quirval
