/*
 * Numbers the sides of a triangle mesh as segments, then extends the numbering to the extra nodes
 * and segments of a richer discretisation. `stoseg` needs `ifabor` and the boundary tables. Its
 * result must be in `mesh.segments` before `comp_ikle` places middle points, and `comp_seg` comes
 * after that, because it reads the ends of the new segments from the extended `ikle`. The
 * interface routines at the end look up segments by element and side, so they too rely on that
 * table.
 */
#include "library/mesh/setup/segments.h"

#include <algorithm>
#include <utility>

#include "frame/stop.h"

namespace quirval {
namespace {

// Segment numbers start at 0, so a negative value can mark a side not yet reached.
constexpr int unnumbered = -1;

void check_side_count(const FeMesh& mesh) {
  int open_sides = 0;
  for (int side = 0; side < 3; ++side)
    for (const int across : mesh.ifabor.column(side)) open_sides += is_element(across) ? 0 : 1;
  // An inner side is met twice among the 3 * nelem sides and an open one once, so adding the open
  // sides counts everything twice. Two triangles with a common side give (4 + 6) / 2 = 5.
  if (const int found = (open_sides + 3 * mesh.nelem) / 2; found != mesh.nsegment)
    fail({.fr = "STOSEG (IXOR) : MAUVAIS NOMBRE DE SEGMENTS : {I6}                AU LIEU DE {I6} ATTENDUS",
          .en = "STOSEG (IXOR): WRONG NUMBER OF SEGMENTS : {I6}               INSTEAD OF {I6} EXPECTED"},
         found, mesh.nsegment);
}

/// The side of `neighbour` that runs from b to a, against the side of `element` from a to b.
int facing_side(const IntVector& ikle, int element, int neighbour, int a, int b) {
  for (int side = 0; side < 3; ++side) {
    const int start = ikle(neighbour, side), end = ikle(neighbour, next_vertex(side));
    // Two triangles that turn the same way run along their common side in opposite directions.
    // Meeting it in the same direction means that one of them is turned over.
    if (start == b && end == a) return side;
    if (start == a && end == b)
      fail({.fr = "STOSEG : MAILLAGE DEFECTUEUX\n         LA FACE {}\n         DE L'ELEMENT {}\n"
                  "         EST MAL ORIENTEE\n         (POINTS {} ET {})",
            .en = "STOSEG: WRONG MESH\n        FACE {}\n        OF ELEMENT {}\n        IS NOT WELL ORIENTED\n"
                  "         (POINTS {} AND {})"},
           side + 1, neighbour + 1, a + 1, b + 1);
  }
  fail({.fr = "STOSEG : MAILLAGE DEFECTUEUX\n         ELEMENTS {} ET {}\n         LIES PAR LES POINTS {} ET {}\n"
              "         MAIS CES POINTS NE FONT PAS UNE\n         FACE DE L'ELEMENT {}",
        .en = "STOSEG: WRONG MESH\n        ELEMENTS {} AND {}\n        LINKED BY POINTS {} AND {}\n"
              "        BUT THESE POINTS ARE NOT AN EDGE\n        OF ELEMENT {}"},
       element + 1, neighbour + 1, a + 1, b + 1, neighbour + 1);
}

/// Makes the local pair j of an element the given segment, and writes the segment's ends from it.
void assign_segment(MeshSegments& segments, const FeMesh& mesh, int element, int j, int segment,
                    Orientation orientation = Orientation::forward) {
  const auto [a, b] = local_segments(mesh.richest)[j];
  // The two elements on a side run it in opposite directions and are given opposite orientations,
  // so both write the same two ends in the same order.
  const bool forward = orientation == Orientation::forward;
  segments.eltseg(element, j) = segment;
  segments.oriseg(element, j) = orientation;
  segments.gloseg(segment, 0) = mesh.ikle(element, forward ? a : b);
  segments.gloseg(segment, 1) = mesh.ikle(element, forward ? b : a);
}

void number_bubble_nodes(FeMesh& mesh) {
  for (int element = 0; element < mesh.nelem; ++element) mesh.ikle(element, 3) = mesh.npoin + element;
}

// The middle point of segment s gets the number npoin + s, so both elements on a side arrive at
// the same node without a search.
void cpik13(FeMesh& mesh) {
  for (int side = 0; side < 3; ++side)
    for (int element = 0; element < mesh.nelem; ++element)
      mesh.ikle(element, 3 + side) = mesh.npoin + mesh.segments.eltseg(element, side);

  MeshBoundary& boundary = mesh.boundary;
  for (int k = 0; k < mesh.npbound; ++k) {
    const int middle = boundary.iklbor(k, 2) = mesh.npbound + k;
    // The 0 remains for a boundary segment whose element is not in this subdomain.
    boundary.nbor[middle] = 0;
    if (boundary.nelbor[k] == no_element) continue;
    boundary.nulone(k, 2) = 3 + boundary.nulone(k, 0);
    boundary.nbor[middle] = mesh.ikle(boundary.nelbor[k], boundary.nulone(k, 2));
    // Without subdomains this holds because `stoseg` gives boundary segment k the number k. In a
    // subdomain, segments without an element are passed over and the later ones move down.
    if (!mesh.parallel && boundary.nbor[middle] != mesh.npoin + k) fail("CPIK13: PROBLEM OF NUMBERING FOR K={}", k + 1);
  }
}

}  // namespace

MeshSegments allocate_segments(const FeMesh& mesh) {
  // The tables are sized for the richest discretisation, so `comp_seg` can append to them without
  // moving what `stoseg` wrote.
  const int columns = ixor_nbsegel(mesh.richest, mesh.disc_table);
  return {.gloseg = allvec<int>("GLOSEG", ixor_nbseg(mesh.richest, mesh.disc_table), 2),
          .eltseg = allvec<int>("ELTSEG", mesh.nelem, columns),
          .oriseg = OrientationTable(mesh.nelem, columns)};
}

MeshSegments stoseg(const FeMesh& mesh) {
  assert(mesh.elm == Discretisation::linear);
  check_side_count(mesh);
  MeshSegments segments = allocate_segments(mesh);
  segments.eltseg.fill(unnumbered);

  int count = 0;
  const MeshBoundary& boundary = mesh.boundary;
  // Boundary segments come first and keep the direction of the boundary, whatever the numbers of
  // their ends.
  for (int k = 0; k < mesh.npbound; ++k)
    if (boundary.nelbor[k] != no_element)
      assign_segment(segments, mesh, boundary.nelbor[k], boundary.nulone(k, 0), count++);

  for (int element = 0; element < mesh.nelem; ++element)
    for (int side = 0; side < 3; ++side) {
      const int a = mesh.ikle(element, side), b = mesh.ikle(element, next_vertex(side));
      if (a == b)
        fail({.fr = "STOSEG : SEGMENT AVEC UN SEUL POINT\n         ELEMENT {} FACE {}",
              .en = "STOSEG: EDGE MADE OF ONLY ONE POINT\n        ELEMENT {} FACE {}"},
             element + 1, side + 1);
      // The side already has its number, from the boundary pass or from a neighbour visited
      // earlier.
      if (segments.eltseg(element, side) != unnumbered) continue;

      // Inner segments run from the lower to the higher number. Subdomains compare by `knolg`, so
      // that both give a shared side the same direction; `comp_nh_com_seg` depends on this.
      const bool rising = mesh.parallel ? mesh.parallel->knolg[a] < mesh.parallel->knolg[b] : a < b;
      const Orientation orientation = rising ? Orientation::forward : Orientation::reversed;
      assign_segment(segments, mesh, element, side, count, orientation);
      if (const int neighbour = mesh.ifabor(element, side); is_element(neighbour))
        assign_segment(segments, mesh, neighbour, facing_side(mesh.ikle, element, neighbour, a, b), count,
                       opposite(orientation));
      ++count;
    }
  return segments;
}

void comp_ikle(FeMesh& mesh) {
  if (mesh.richest == Discretisation::quasi_bubble) number_bubble_nodes(mesh);
  if (mesh.richest == Discretisation::quadratic) cpik13(mesh);
}

void comp_seg(FeMesh& mesh) {
  if (mesh.richest == Discretisation::linear) return;
  MeshSegments& segments = mesh.segments;
  const int sides = mesh.nsegment;
  for (int element = 0; element < mesh.nelem; ++element)
    for (int k = 0; k < 3; ++k) {
      const int own = 3 * element + k;
      if (mesh.richest == Discretisation::quasi_bubble) {
        // With 5 sides, the third new segment of element 1 is 5 + 3 * 1 + 2 = 10.
        assign_segment(segments, mesh, element, 3 + k, sides + own);
        continue;
      }
      // The half at the first end of side s is s + sides, the other s + 2 sides, in both elements that share it.
      const int side = segments.eltseg(element, k);
      const bool forward = segments.oriseg(element, k) == Orientation::forward;
      // With 5 sides, the halves of side 3 are 8 and 13 where it is forward, and 13 and 8 in the
      // neighbour where it is reversed.
      assign_segment(segments, mesh, element, 3 + k, side + (forward ? 1 : 2) * sides);
      assign_segment(segments, mesh, element, 6 + k, side + (forward ? 2 : 1) * sides);
      // The remaining six segments lie inside the triangle and are not shared, so they are
      // numbered by element after the 3 * sides halves and whole sides.
      assign_segment(segments, mesh, element, 9 + k, 3 * sides + own);
      assign_segment(segments, mesh, element, 12 + k, 3 * sides + 3 * mesh.nelem + own);
    }
}

void comp_nh_com_seg(FeMesh& mesh) {
  const IntVector& gloseg = mesh.segments.gloseg;
  const std::vector<int>& knolg = mesh.parallel->knolg;
  for (auto& neighbour : mesh.parallel->side_neighbours) {
    neighbour.nh_csg.clear();
    for (const auto [element, side] : neighbour.sides) neighbour.nh_csg.push_back(mesh.segments.eltseg(element, side));
    // Both subdomains must list their shared segments in the same order, or values exchanged by
    // position would reach the wrong segment. Local numbers differ between them, so the order
    // comes from the global numbers of the ends.
    std::ranges::stable_sort(neighbour.nh_csg, {}, [&](int segment) {
      return std::pair(knolg[gloseg(segment, 0)], knolg[gloseg(segment, 1)]);
    });
  }
}

void half_at_interface_sides(FeMesh& mesh) {
  for (int side = 0; side < 3; ++side)
    for (int element = 0; element < mesh.nelem; ++element)
      if (mesh.ifabor(element, side) == interface_side)
        mesh.parallel->fac[mesh.npoin + mesh.segments.eltseg(element, side)] = 0.5;
}

}  // namespace quirval
