/*
 * Points the flux loops at the mesh's own segment and dual-cell columns, and builds only the
 * subdomain shares and the list of boundary faces.
 */
#include "hydro/finite_volumes/cell_interfaces.h"

#include <cmath>

namespace quirval::hydro {
namespace {

std::vector<double> subdomain_shares(const FeMesh& mesh) {
  std::vector<double> share;
  for (int element = 0; element < mesh.nelem; ++element)
    for (int side = 0; side < 3; ++side)
      if (mesh.ifabor(element, side) == interface_side) {
        // The first interface side found fills the table with 1 and later calls change nothing;
        // without such a side it stays empty.
        share.resize(mesh.nsegment, 1.0);
        share[mesh.segments.eltseg(element, side)] = 0.5;
      }
  return share;
}

}  // namespace

CellInterfaces::CellInterfaces(const FeMesh& complete_mesh, const Vector& cell_areas)
    : mesh(complete_mesh), area(cell_areas), dthaut(mesh.cells.value().dthaut), share_(subdomain_shares(mesh)) {
  const DualCells& cells = *mesh.cells;
  // Without segments the columns have no first entry to point at, so the pointers stay null.
  if (mesh.nsegment > 0) {
    left_ = &mesh.segments.gloseg(0, 0);
    right_ = &mesh.segments.gloseg(0, 1);
    nx_ = &cells.vnoin(0, 0);
    ny_ = &cells.vnoin(0, 1);
    length_ = &cells.vnoin(0, 2);
    left_area_ = &cells.airst(0, 0);
    right_area_ = &cells.airst(0, 1);
  }

  // The norm of the scaled normal is the face's length: components 3 and 4 give 5.
  const Vector &nx = mesh.boundary.xnebor, &ny = mesh.boundary.ynebor;
  for (int k = 0; k < mesh.npbound; ++k)
    boundary.push_back({.node = mesh.boundary.nbor[k],
                        .normal = {nx(k, PointNormal::unit), ny(k, PointNormal::unit)},
                        .length = std::hypot(nx(k, PointNormal::scaled), ny(k, PointNormal::scaled))});
}

}  // namespace quirval::hydro
