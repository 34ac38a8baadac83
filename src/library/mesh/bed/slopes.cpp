/*
 * Works out the slope factor triangle by triangle from the elevations at the three vertices, for
 * meshes whose elements are triangles only.
 */
#include "library/mesh/bed/slopes.h"

#include <cmath>

#include "frame/stop.h"

namespace quirval {
namespace {

/// The length of the cross product of two sides over that of its vertical part.
double slope_factor_triangle(std::span<const double> z, const FeMesh& mesh, int element) {
  const double x1 = mesh.xel(element, 1), x2 = mesh.xel(element, 2);
  const double y1 = mesh.yel(element, 1), y2 = mesh.yel(element, 2);
  const double z1 = z[mesh.ikle(element, 1)] - z[mesh.ikle(element, 0)];
  const double z2 = z[mesh.ikle(element, 2)] - z[mesh.ikle(element, 0)];
  // c is twice the signed plan area; squaring makes the orientation irrelevant, but c must not be
  // 0. Sides (1, 0, 1) and (0, 1, 0) give a = −1, b = 0, c = 1 and a factor of √2, a slope of 45°.
  const double a = y1 * z2 - y2 * z1, b = x2 * z1 - x1 * z2, c = x1 * y2 - x2 * y1;
  return std::sqrt((a * a + b * b + c * c) / (c * c));
}

}  // namespace

void slopes(Vector& factor, std::span<const double> z, const FeMesh& mesh) {
  const Discretisation elm = per_element(mesh.elm);
  if (elm != Discretisation::per_triangle)
    fail({.fr = "SLOPES (IXOR) : ELEMENT NON PREVU : {I6}", .en = "SLOPES (IXOR) : UNKNOWN ELEMENT:{I6}"}, elm);
  factor.set_discretisation(elm, mesh.disc_table);
  for (int element = 0; element < mesh.nelem; ++element) factor[element] = slope_factor_triangle(z, mesh, element);
}

}  // namespace quirval
