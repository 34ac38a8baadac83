/*
 * Derives the boundary elements from the neighbour table `ifabor`, which must be filled first.
 * Both the triangle and the tetrahedron route reserve the tables, invert `nbor` into a boundary
 * number for each point, then walk the element sides that have no neighbour. A side of a triangle
 * takes the boundary number of its starting point, whereas hull faces are numbered as they are
 * met. Any mismatch between the boundary list and the mesh stops the run with the point concerned.
 */
#include "library/mesh/setup/boundary_topology.h"

#include "frame/stop.h"

namespace quirval {
namespace {

// Points count from 0 in the code and from 1 in messages. The point is converted here, but
// `number` is printed as given, so callers add the 1 themselves.
[[noreturn]] void refuse_point(int point, const Text& fault, int number) {
  say({.fr = "ELEBD: ERREUR AU POINT : {I10}", .en = "ELEBD: ERROR AT POINT:{I10}"}, point + 1);
  say(fault, number);
  fail({.fr = "       CAUSES POSSIBLES :  \n       LE FICHIER DES CONDITIONS AUX LIMITES NE\n"
              "       CORRESPOND PAS AU FICHIER DE GEOMETRIE  \n       OU LE MAILLAGE A UNE TOPOLOGIE DEFECTUEUSE",
        .en = "       POSSIBLE REASONS:\n       THE BOUNDARY CONDITION FILE IS NOT      \n"
              "       RELEVANT TO THE GEOMETRY FILE           \n       OR THE MESH HAS A WRONG TOPOLOGY"});
}

/// The boundary number of each point, or `no_point`.
std::vector<int> boundary_numbers(const FeMesh& mesh) {
  // The inverse of `nbor`: if `nbor[4]` is 120, then entry 120 is 4. The range test comes before
  // the entry is used as an index, and a point listed twice would make the inverse ambiguous.
  std::vector<int> numbers(mesh.npoin, no_point);
  for (int k = 0; k < mesh.npbound; ++k) {
    const int point = mesh.boundary.nbor[k];
    if (point < 0 || point >= mesh.npoin)
      fail({.fr = "ELEBD : LE POINT DE BORD {} N'EST PAS UN POINT DU MAILLAGE",
            .en = "ELEBD: THE BOUNDARY POINT {} IS NOT A POINT OF THE MESH"},
           k + 1);
    if (numbers[point] != no_point)
      refuse_point(point,
                   {.fr = "       LE POINT DE BORD :{I10}\n       LE DONNE UNE SECONDE FOIS",
                    .en = "       THE BOUNDARY POINT:{I10}\n       LISTS IT A SECOND TIME"},
                   k + 1);
    numbers[point] = k;
  }
  return numbers;
}

// Looks up the boundary number of a point that lies on a boundary side. The element serves only
// the message.
int listed_number(const std::vector<int>& numbers, int point, int element) {
  if (numbers[point] == no_point)
    refuse_point(point,
                 {.fr = "       IL EST AU BORD DE L'ELEMENT :{I10}\n       MAIS PAS PARMI LES POINTS DE BORD",
                  .en = "       IT IS ON THE BOUNDARY IN ELEMENT:{I10}\n       BUT NOT AMONG THE BOUNDARY POINTS"},
                 element + 1);
  return numbers[point];
}

/// A boundary point of a subdomain is its own follower or predecessor where the true one lies in another subdomain.
void cut_at_interfaces(FeMesh& mesh) {
  using enum ParallelTables::BoundaryCut;
  MeshBoundary& boundary = mesh.boundary;
  for (int k = 0; k < mesh.npbound; ++k) {
    const auto cut = mesh.parallel->iseg[k];
    if (cut == previous || cut == both) boundary.kp1bor(k, 1) = k;
    // Only a point whose following side is cut loses its segment: it then starts no side here, so
    // its element and local vertices are reset as well. For `both`, the predecessor was already
    // cut above.
    if (cut != next && cut != both) continue;
    boundary.kp1bor(k, 0) = k;
    boundary.nelbor[k] = no_element;
    boundary.nulone(k, 0) = boundary.nulone(k, 1) = no_point;
  }
}

}  // namespace

void check_points_used(const FeMesh& mesh) {
  std::vector<bool> used(mesh.npoin);
  for (int k = 0; k < ixor_nbpel(mesh.elm, mesh.disc_table); ++k)
    for (const int point : mesh.ikle.column(k)) used[point] = true;
  // Only the base points are tested, although the marks cover all planes.
  for (int point = 0; point < mesh.base.npoin; ++point)
    if (!used[point])
      fail({.fr = "INIXOR (IXOR) : LE POINT {} N'APPARTIENT A AUCUN ELEMENT",
            .en = "INIXOR (IXOR): POINT {} BELONGS TO NO ELEMENT"},
           point + 1);
}

void allocate_boundary_elements(FeMesh& mesh) {
  const DiscTable& table = mesh.disc_table;
  const Discretisation per_face = ielbor(per_element(mesh.elm), BoundaryKind::lateral);
  // The columns follow the richest discretisation, so there may be more than the linear fill uses;
  // those keep `no_point`.
  const int points = ixor_nbpel(ielbor(mesh.richest, BoundaryKind::lateral), table);
  MeshBoundary& boundary = mesh.boundary;
  boundary.nelbor = allvec<int>("NELBOR", per_face, table, 1, AllocStatus::fixed);
  boundary.nulone = allvec<int>("NULONE", per_face, table, points, AllocStatus::fixed);
  boundary.iklbor = allvec<int>("IKLBOR", per_face, table, points, AllocStatus::fixed);
  boundary.nelbor.fill(no_element);
  boundary.nulone.fill(no_point);
  boundary.iklbor.fill(no_point);
}

// Expects a mesh of linear triangles with `ifabor` known, and one type in `lihbor` for each
// boundary point.
void elebd(FeMesh& mesh, std::span<const BoundaryType> lihbor) {
  assert(mesh.elm == Discretisation::linear && std::ssize(lihbor) >= mesh.npbound);
  allocate_boundary_elements(mesh);
  MeshBoundary& boundary = mesh.boundary;
  boundary.kp1bor = allvec<int>("KP1BOR", Discretisation::boundary_linear, mesh.disc_table, 2, AllocStatus::fixed);
  boundary.kp1bor.fill(no_point);

  const std::vector<int> numbers = boundary_numbers(mesh);
  for (int side = 0; side < 3; ++side)
    for (int element = 0; element < mesh.nelem; ++element) {
      if (!is_boundary_side(mesh.ifabor(element, side))) continue;
      const int k = listed_number(numbers, mesh.ikle(element, side), element);
      const int follower = listed_number(numbers, mesh.ikle(element, next_vertex(side)), element);
      // Rows are indexed by the starting point, so a second side from the same point has no row of
      // its own. In a subdomain the test is skipped and the side met last is kept.
      if (boundary.nelbor[k] != no_element && !mesh.parallel)
        refuse_point(boundary.nbor[k],
                     {.fr = "       LE POINT DE BORD :{I10}\n       COMMENCE PLUSIEURS SEGMENTS DE BORD",
                      .en = "       THE BOUNDARY POINT:{I10}\n       STARTS SEVERAL BOUNDARY SIDES"},
                     k + 1);
      // Links both directions at once: for a side from boundary point 4 to 5, 5 becomes the
      // follower of 4 and 4 the predecessor of 5, and the side itself is number 4.
      boundary.kp1bor(k, 0) = follower;
      boundary.kp1bor(follower, 1) = k;
      boundary.nelbor[k] = element;
      boundary.nulone(k, 0) = side;
      boundary.nulone(k, 1) = next_vertex(side);
      const bool solid = lihbor[k] == BoundaryType::wall || lihbor[follower] == BoundaryType::wall;
      mesh.ifabor(element, side) = solid ? solid_side : liquid_side;
    }
  // Must follow the loop, whose links it overrides, and precede the check below: a point cut from
  // its follower becomes its own follower and so passes.
  if (mesh.parallel) cut_at_interfaces(mesh);

  for (int k = 0; k < mesh.npbound; ++k) {
    if (boundary.next(k) == no_point)
      refuse_point(boundary.nbor[k],
                   {.fr = "       LE POINT DE BORD :{I10}\n       NE COMMENCE AUCUN SEGMENT DE BORD",
                    .en = "       THE BOUNDARY POINT:{I10}\n       STARTS NO BOUNDARY SIDE"},
                   k + 1);
    // These are boundary numbers, not points of the mesh; `nbor` converts them.
    boundary.iklbor(k, 0) = k;
    boundary.iklbor(k, 1) = boundary.next(k);
  }
}

void elebd31(FeMesh& mesh) {
  assert(mesh.elm == Discretisation::tetrahedron);
  allocate_boundary_elements(mesh);
  MeshBoundary& boundary = mesh.boundary;
  const std::vector<int> numbers = boundary_numbers(mesh);
  int triangle = 0;
  for (int element = 0; element < mesh.nelem; ++element)
    for (int face = 0; face < 4; ++face) {
      if (!is_boundary_side(mesh.ifabor(element, face))) continue;
      // The tables have `neleb` rows, so the count is tested before a further row is written.
      if (triangle == mesh.neleb) fail({.fr = "ELEBD31 : ERREUR DANS LE MAILLAGE", .en = "ELEBD31 : ERROR IN MESH"});
      boundary.nelbor[triangle] = element;
      for (int j = 0; j < 3; ++j) {
        // `nulone` keeps the vertex number within the element, `iklbor` the boundary number of the
        // same point.
        const int vertex = tetrahedron_faces[face][j];
        boundary.nulone(triangle, j) = vertex;
        boundary.iklbor(triangle, j) = listed_number(numbers, mesh.ikle(element, vertex), element);
      }
      ++triangle;
    }
}

}  // namespace quirval
