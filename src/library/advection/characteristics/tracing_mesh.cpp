/*
 * Copies a linear triangle mesh into one compact cell per element, so that a trace finds the
 * geometry, vertices and neighbours of a triangle together. Later changes to the mesh do not reach
 * these copies.
 */
#include "library/advection/characteristics/tracing_mesh.h"

#include "frame/stop.h"

namespace quirval {

TracingMesh::TracingMesh(const FeMesh& mesh) : mesh_(&mesh), npoin_(mesh.npoin) {
  if (mesh.elm != Discretisation::linear)
    fail({.fr = "STREAMLINE::SCARACT:: TYPE D'ELEMENT INCONNU : {I6}",
          .en = "STREAMLINE::SCARACT:: UNKNOWN TYPE OF ELEMENT : {I6}"},
         mesh.elm);

  cells_.resize(mesh.nelem);
  // Stays empty on other meshes, which the loop below uses as its test.
  if (mesh.richest == Discretisation::quadratic) middles_.resize(mesh.nelem);
  for (int element = 0; element < mesh.nelem; ++element) {
    Cell& cell = cells_[element];
    cell.surdet = mesh.surdet[element];
    for (int k = 0; k < 3; ++k) {
      const int node = mesh.ikle(element, k);
      cell.x[k] = mesh.x[node];
      cell.y[k] = mesh.y[node];
      cell.vertices[k] = node;
      cell.neighbours[k] = mesh.ifabor(element, k);
      if (!middles_.empty()) middles_[element][k] = mesh.ikle(element, 3 + k);
    }
  }
}

Coordinates TracingMesh::position(const Foot& foot, const PrismGrid& grid) const {
  const auto on_plane = [&](int plane) {
    if (grid.axis != ThirdAxis::elevation) return grid.levels[plane];
    return linear_value(grid.elevations, vertices(foot.elt), foot.shp, plane_offset(grid, plane));
  };
  Coordinates point = position(foot);
  // With shz = 0.25 between planes at 2 and 4, z is 0.75 * 2 + 0.25 * 4 = 2.5. The upper plane is
  // not wrapped to 0: in the last layer of a periodic axis it reads the extra level.
  point.z = (1.0 - foot.shz) * on_plane(foot.eta) + foot.shz * on_plane(foot.eta + 1);
  return point;
}

}  // namespace quirval
