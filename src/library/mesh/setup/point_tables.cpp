/*
 * Attaches an element to each point and lays out the neighbour lists of the frontal product.
 * `make_eltcar` settles the base points first, lets subdomains agree on the shared ones, and then
 * carries the choice up each column of a layered mesh. `fropro` works from the finished segment
 * table: it counts the neighbours of each point, checks and groups the points by that count, and
 * then files every segment under both its ends.
 */
#include "library/mesh/setup/point_tables.h"

#include <numeric>

#include "frame/stop.h"
#include "library/mesh/interfaces.h"

namespace quirval {
namespace {

/// A shared point keeps its element only in the subdomain that holds the highest follower of all.
void yield_shared_points(IntVector& eltcar, std::span<const int> highest_follower, const FeMesh& mesh) {
  // The exchange works on doubles, which hold these integers exactly, so the comparison below is
  // exact too.
  std::vector<double> highest_of_all(highest_follower.begin(), highest_follower.end());
  parcom_nodes({highest_of_all}, InterfaceMode::maximum, mesh);
  if (mesh.richest == Discretisation::quadratic)
    parcom2_seg({std::span(highest_of_all).subspan(mesh.npoin)}, InterfaceMode::maximum, mesh);
  for (int point = 0; point < eltcar.size(); ++point)
    if (highest_of_all[point] != highest_follower[point]) eltcar[point] = no_element;
}

// A point shared by elements 0 and 1, with followers 9 and 12, goes to element 1. In a subdomain
// the followers are compared by `knolg`, since local numbers mean nothing to the other subdomains.
void attach_base_points(IntVector& eltcar, const FeMesh& mesh) {
  std::vector<int> highest_follower(eltcar.size(), no_point);
  for (int element = 0; element < mesh.base.nelem; ++element)
    for (int k = 0; k < 3; ++k) {
      int follower = mesh.ikle(element, next_vertex(k));
      if (mesh.parallel) follower = mesh.parallel->knolg[follower];
      const auto offer = [&](int point) {
        if (follower <= highest_follower[point]) return;
        highest_follower[point] = follower;
        eltcar[point] = element;
      };
      offer(mesh.ikle(element, k));
      // The middle of a side competes with the end of that side as follower. Its two elements run
      // the side in opposite directions, so it goes to the one that runs towards the higher
      // number.
      if (mesh.richest == Discretisation::quadratic) offer(mesh.ikle(element, 3 + k));
    }
  if (mesh.parallel) yield_shared_points(eltcar, highest_follower, mesh);
}

/// The element of a point above the base, given the triangle of the point below it.
int element_in_plane(const FeMesh& mesh, int point, int plane, int triangle) {
  const int triangles = mesh.base.nelem;
  // A prism is taken from the layer above the plane, except at the top: with 5 planes, plane 4
  // uses layer 3.
  if (mesh.elm == Discretisation::prism) return std::min(plane, mesh.nplan - 2) * triangles + triangle;
  // Tetrahedra are sought in the layer below the plane, the last of the three first. In a cut by
  // `cpikle3` the second one holds the whole top triangle, so the search ends there at the latest.
  for (int t = 2; t >= 0; --t) {
    const int tetrahedron = (3 * (plane - 1) + t) * triangles + triangle;
    for (int k = 0; k < 4; ++k)
      if (mesh.ikle(tetrahedron, k) == point) return tetrahedron;
  }
  return no_element;
}

// `end` is one past the last point. Counts 3, 3, 4, 6, 6 give runs over points 0 to 1, 2 to 2 and
// 3 to 4; a falling count stops the program.
std::vector<FrontalTables::Run> runs_of(const std::vector<int>& neighbours) {
  std::vector<FrontalTables::Run> runs;
  for (int point = 0; point < std::ssize(neighbours); ++point) {
    if (!runs.empty() && neighbours[point] < runs.back().neighbours)
      fail({.fr = "FROPRO : PRODUIT FRONTAL, IL FAUT UNE\nRENUMEROTATION DES POINTS AVEC PRAVOK\n"
                  "LE PRODUIT FRONTAL (PRODUIT MATRICE-VECTEUR = 2) DEMANDE DES POINTS NUMEROTES PAR\n"
                  "NOMBRE CROISSANT DE VOISINS, CE QUE CE MAILLAGE N'EST PAS AU POINT {} :\n"
                  "CHOISIR PRODUIT MATRICE-VECTEUR = 1",
            .en = "FROPRO: FRONTAL PRODUCT REQUIRES A\nRENUMBERING OF POINTS WITH PRAVOK\n"
                  "THE FRONTAL PRODUCT (MATRIX-VECTOR PRODUCT = 2) NEEDS THE POINTS NUMBERED BY\n"
                  "A RISING NUMBER OF NEIGHBOURS, WHICH THIS MESH IS NOT AT POINT {}:\n"
                  "CHOOSE MATRIX-VECTOR PRODUCT = 1"},
           point + 1);
    if (runs.empty() || neighbours[point] > runs.back().neighbours)
      runs.push_back({.neighbours = neighbours[point], .first = point});
    runs.back().end = point + 1;
  }
  return runs;
}

}  // namespace

IntVector make_eltcar(const FeMesh& mesh) {
  IntVector eltcar = allvec<int>("ELTCAR", mesh.richest, mesh.disc_table, 1, AllocStatus::fixed);
  eltcar.fill(no_element);
  attach_base_points(eltcar, mesh);
  // The extra node of element e is npoin + e and belongs to that element alone.
  if (mesh.richest == Discretisation::quasi_bubble) std::iota(eltcar.begin() + mesh.npoin, eltcar.end(), 0);
  for (int plane = 1; plane < mesh.nplan; ++plane)
    for (int below = 0; below < mesh.base.npoin; ++below) {
      const int point = plane * mesh.base.npoin + below;
      // A base point given up to another subdomain leaves its whole column without an element
      // here.
      if (eltcar[below] != no_element) eltcar[point] = element_in_plane(mesh, point, plane, eltcar[below]);
    }
  return eltcar;
}

FrontalTables fropro(const FeMesh& mesh) {
  assert(mesh.elm == Discretisation::linear);
  const IntVector& gloseg = mesh.segments.gloseg;
  const int sides = mesh.nsegment;
  std::vector<int> neighbours(mesh.npoin);
  // `gloseg` can have more rows than the sides of the triangles, so only the first `sides` are
  // counted.
  for (int end = 0; end < 2; ++end)
    for (const int point : gloseg.column(end).first(sides)) ++neighbours[point];

  FrontalTables tables{.limvoi = runs_of(neighbours), .iklem1 = std::vector<FrontalTables::Link>(2 * sides)};
  if (mesh.storage.mode != StorageMode::by_segment)
    fail({.fr = "STOCKAGE INCONNU DANS FROPRO : {}", .en = "UNKNOWN STORAGE IN FROPRO : {}"}, mesh.storage.mode);

  std::vector<int> free_slot(mesh.npoin);
  // The links of a point lie together, starting after those of all lower points.
  std::exclusive_scan(neighbours.begin(), neighbours.end(), free_slot.begin(), 0);
  for (int segment = 0; segment < sides; ++segment) {
    // With 50 sides, segment 7 from point 3 to point 9 gives point 3 the term 7 and point 9 the
    // term 57, each with the other as its transpose.
    const int a = gloseg(segment, 0), b = gloseg(segment, 1), back = sides + segment;
    tables.iklem1[free_slot[a]++] = {.neighbour = b, .term = segment, .transposed_term = back, .segment = segment};
    tables.iklem1[free_slot[b]++] = {.neighbour = a, .term = back, .transposed_term = segment, .segment = segment};
  }
  return tables;
}

}  // namespace quirval
