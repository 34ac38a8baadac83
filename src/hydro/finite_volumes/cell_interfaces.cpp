#include "hydro/finite_volumes/cell_interfaces.h"

#include <cmath>

namespace quirval::hydro {
namespace {

std::vector<double> subdomain_shares(const FeMesh& mesh) {
  std::vector<double> share(mesh.nsegment, 1.0);
  for (int element = 0; element < mesh.nelem; ++element)
    for (int side = 0; side < 3; ++side)
      if (mesh.ifabor(element, side) == interface_side) share[mesh.segments.eltseg(element, side)] = 0.5;
  return share;
}

}  // namespace

CellInterfaces::CellInterfaces(const FeMesh& complete_mesh, const Vector& cell_areas)
    : mesh(complete_mesh), area(cell_areas), dthaut(mesh.cells.value().dthaut) {
  const DualCells& cells = *mesh.cells;
  const std::vector<double> share = subdomain_shares(mesh);
  faces.resize(mesh.nsegment);
  end_areas.resize(mesh.nsegment);
  for (int s = 0; s < mesh.nsegment; ++s) {
    faces[s].normal = {cells.vnoin(s, 0), cells.vnoin(s, 1)};
    faces[s].length = share[s] * cells.vnoin(s, 2);
    for (const int end : {0, 1}) {
      faces[s].node[end] = mesh.segments.gloseg(s, end);
      end_areas[s][end] = share[s] * cells.airst(s, end);
    }
  }

  const Vector &nx = mesh.boundary.xnebor, &ny = mesh.boundary.ynebor;
  for (int k = 0; k < mesh.npbound; ++k)
    boundary.push_back({.node = mesh.boundary.nbor[k],
                        .normal = {nx(k, PointNormal::unit), ny(k, PointNormal::unit)},
                        .length = std::hypot(nx(k, PointNormal::scaled), ny(k, PointNormal::scaled))});
}

}  // namespace quirval::hydro
