// The geometry of the finite-volume cells.
#pragma once

#include "library/mesh/mesh.h"

namespace quirval {

/// The cells of a mesh of triangles whose segments and areas are known. Warns once if the middle of some interface lies
/// in neither of its triangles; stops at an interface of no length.
DualCells build_dual_cells(const FeMesh& mesh);

/// The gradients of the linear basis functions of the three vertices of a triangle, 1/m, worked out from its corners
/// and its area wherever they are needed rather than kept: the loops that need them read the corners anyway.
struct BasisGradients {
  std::array<double, 3> x, y;
};

/// Of the triangle whose corners are (`x`, `y`) and whose area is `area`.
inline BasisGradients basis_gradients(const std::array<double, 3>& x, const std::array<double, 3>& y, double area) {
  const double scale = 0.5 / area;
  return {{(y[1] - y[2]) * scale, (y[2] - y[0]) * scale, (y[0] - y[1]) * scale},
          {(x[2] - x[1]) * scale, (x[0] - x[2]) * scale, (x[1] - x[0]) * scale}};
}

inline BasisGradients basis_gradients(const FeMesh& mesh, int element) {
  const int a = mesh.ikle(element, 0), b = mesh.ikle(element, 1), c = mesh.ikle(element, 2);
  return basis_gradients({mesh.x[a], mesh.x[b], mesh.x[c]}, {mesh.y[a], mesh.y[b], mesh.y[c]}, mesh.surfac[element]);
}

}  // namespace quirval
