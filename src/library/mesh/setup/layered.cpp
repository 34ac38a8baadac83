/*
 * Builds the connectivity, lateral boundary and segments of a mesh made of stacked copies of a
 * triangle mesh. Numbers come by arithmetic from the base: plane p adds p * npoin to a base point,
 * and elements, boundary points and segments are offset in the same way. The corner tables have to
 * be filled first, because the boundary and segment routines search `ikle`, and `base_of` copies
 * the base out of it. Those routines also read `nelbor`, `next` and `eltseg` of the base, which
 * `base_of` leaves for its caller to complete.
 */
#include "library/mesh/setup/layered.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/mesh/setup/boundary_topology.h"
#include "library/mesh/setup/segments.h"

namespace quirval {
namespace {

using PrismCut = std::array<std::array<int, 4>, 3>;

/// The prism vertices of the three tetrahedra, for the numbers x, y, z of the triangle's vertices.
const PrismCut& prism_cut(int x, int y, int z) {
  // Vertices 0, 1, 2 are the bottom triangle and 3, 4, 5 stand above them. In every row the first
  // tetrahedron begins with 0, 1, 2, which `base_of` relies on.
  static constexpr std::array<PrismCut, 6> prism_cut_table{{
      {{{0, 1, 2, 3}, {3, 5, 4, 2}, {4, 1, 3, 2}}},  // x < y < z
      {{{0, 1, 2, 3}, {3, 5, 4, 1}, {5, 2, 1, 3}}},  // x < z < y
      {{{0, 1, 2, 4}, {3, 5, 4, 2}, {3, 0, 2, 4}}},  // y < x < z
      {{{0, 1, 2, 4}, {3, 5, 4, 0}, {5, 2, 4, 0}}},  // y < z < x
      {{{0, 1, 2, 5}, {3, 5, 4, 1}, {3, 0, 5, 1}}},  // z < x < y
      {{{0, 1, 2, 5}, {3, 5, 4, 0}, {4, 1, 0, 5}}},  // z < y < x
  }};
  // Numbers 20, 10, 30 fail this test; y < z and x < z then pick row 2, whose diagonals 0-4, 2-4
  // and 2-3 each rise from the higher number. The three numbers have to be distinct.
  if (x < y && x < z) return prism_cut_table[y < z ? 0 : 1];
  if (y < z) return prism_cut_table[x < z ? 2 : 3];
  return prism_cut_table[x < y ? 4 : 5];
}

/// A place in the layered mesh.
struct Prism {
  int triangle = 0;
  int layer = 0;
};

// With 100 base points, vertex 4 in layer 2, over base point 7, is 7 + (2 + 1) * 100 = 307.
int prism_point(const FeMesh& mesh, const IntVector& triangles, Prism prism, int vertex) {
  return triangles(prism.triangle, vertex % 3) + (prism.layer + vertex / 3) * mesh.base.npoin;
}

int prism_number(const FeMesh& mesh, Prism prism) { return prism.layer * mesh.base.nelem + prism.triangle; }

// Tetrahedra are stored in blocks of one per triangle, three blocks to a layer. With 10 triangles,
// tetrahedron 2 of triangle 4 in layer 1 is (3 + 2) * 10 + 4 = 54.
int tetrahedron_number(const FeMesh& mesh, Prism prism, int t) {
  return (3 * prism.layer + t) * mesh.base.nelem + prism.triangle;
}

template <class Visit>
void for_each_prism(const FeMesh& mesh, Visit visit) {
  for (int layer = 0; layer < mesh.nplan - 1; ++layer)
    for (int triangle = 0; triangle < mesh.base.nelem; ++triangle) visit(Prism{triangle, layer});
}

/// Starts the lateral boundary: the boundary points of every plane, and room for the faces.
void extend_boundary(FeMesh& mesh, const FeMesh& base) {
  allocate_boundary_elements(mesh);
  mesh.boundary.kp1bor = base.boundary.kp1bor;
  for (int plane = 0; plane < mesh.nplan; ++plane)
    for (int k = 0; k < base.npbound; ++k)
      mesh.boundary.nbor[plane * base.npbound + k] = plane * base.npoin + base.boundary.nbor[k];
}

/// The boundary numbers of the corners of the upright face over segment k: along the bottom, then back along the top.
std::array<int, 4> lateral_corners(const FeMesh& base, int k, int layer) {
  // These index `nbor` and are not mesh points. With 8 boundary points, k = 7 and next = 0, layer
  // 1 gives 15, 8, 16, 23.
  const int below = layer * base.npbound, above = below + base.npbound, next = base.boundary.next(k);
  return {below + k, below + next, above + next, above + k};
}

/// Makes the three boundary points the lateral triangle `face` if they are an outward face of the tetrahedron.
bool attach_triangle(FeMesh& mesh, int face, int tetrahedron, const LocalFace& corners) {
  constexpr std::array<LocalFace, 4> outward_faces{{{0, 1, 3}, {0, 2, 1}, {1, 2, 3}, {0, 3, 2}}};
  MeshBoundary& boundary = mesh.boundary;
  const auto same_point = [&](int vertex, int corner) {
    return mesh.ikle(tetrahedron, vertex) == boundary.nbor[corner];
  };
  // The loop variable is a copy, so turning it leaves the table intact. Trying only the three
  // turns keeps the sense of rotation: the same points in the opposite sense are not accepted.
  for (LocalFace vertices : outward_faces)
    for (int turn = 0; turn < 3; ++turn, std::rotate(vertices.begin(), vertices.begin() + 1, vertices.end())) {
      if (!std::ranges::equal(vertices, corners, same_point)) continue;
      // `vertices` has been turned to line up with `corners`, so entry j of `nulone` and of
      // `iklbor` refer to the same point.
      boundary.nelbor[face] = tetrahedron;
      for (int j = 0; j < 3; ++j) {
        boundary.nulone(face, j) = vertices[j];
        boundary.iklbor(face, j) = corners[j];
      }
      return true;
    }
  return false;
}

struct OrientedSegment {
  int segment = 0;
  Orientation orientation = Orientation::forward;
};

/// The segment between two vertices of a prism.
OrientedSegment prism_segment(const FeMesh& mesh, const FeMesh& base, Prism prism, int from, int to) {
  const auto oriented = [](int segment, bool forward) {
    return OrientedSegment{segment, forward ? Orientation::forward : Orientation::reversed};
  };
  const int sides = base.nsegment, a = from % 3, b = to % 3;
  // With 3 planes, 20 base segments and 12 base points, verticals start at 60 and diagonals at 60
  // + 2 * 12 = 84.
  const int first_vertical = mesh.nplan * sides, first_diagonal = first_vertical + (mesh.nplan - 1) * base.npoin;
  const int start = base.ikle(prism.triangle, a);
  const bool upwards = from < to;
  if (a == b) return oriented(first_vertical + prism.layer * base.npoin + start, upwards);

  // A side has the number of the vertex it starts from: side a if b follows a, otherwise side b.
  const int side = base.segments.eltseg(prism.triangle, next_vertex(a) == b ? a : b);
  const bool along = base.segments.gloseg(side, 0) == start;
  // An edge of the top triangle belongs to the next plane, hence from / 3; the layer above reaches
  // the same number from its bottom triangle.
  if (from / 3 == to / 3) return oriented((prism.layer + from / 3) * sides + side, along);

  // Of a prism's two diagonals, the one that rises from the first end of the side comes first.
  const int set = mesh.elm == Discretisation::prism ? 2 * prism.layer + (upwards == along ? 0 : 1) : prism.layer;
  // With the 84 and 20 of the example above, the diagonal over side 4 in layer 1 is 84 + 20 + 4 =
  // 108 for tetrahedra, and 128 or 148 for prisms.
  return oriented(first_diagonal + set * sides + side, upwards);
}

/// The points of local pair j of an element, in the order of their segment.
LocalPair ordered_ends(const FeMesh& mesh, int element, int j, Orientation orientation) {
  auto [a, b] = local_segments(mesh.elm)[j];
  if (orientation == Orientation::reversed) std::swap(a, b);
  return {mesh.ikle(element, a), mesh.ikle(element, b)};
}

// Each element that shares a segment writes its ends again, so the last one visited decides what
// `gloseg` holds.
void record_segment(MeshSegments& segments, const FeMesh& mesh, int element, int j, OrientedSegment found) {
  const auto [first, second] = ordered_ends(mesh, element, j, found.orientation);
  segments.eltseg(element, j) = found.segment;
  segments.oriseg(element, j) = found.orientation;
  segments.gloseg(found.segment, 0) = first;
  segments.gloseg(found.segment, 1) = second;
}

/// The prism vertices at the ends of edge j of the prism's tetrahedron t.
LocalPair edge_in_prism(const FeMesh& mesh, const FeMesh& base, Prism prism, int t, int j) {
  // A tetrahedron stores mesh points, not the prism corners they came from, so its points are
  // looked up among the six of the prism.
  std::array<int, 6> points{};
  for (int vertex = 0; vertex < 6; ++vertex) points[vertex] = prism_point(mesh, base.ikle, prism, vertex);
  const int element = tetrahedron_number(mesh, prism, t);
  const auto [start, end] = ordered_ends(mesh, element, j, Orientation::forward);
  const auto from = std::ranges::find(points, start), to = std::ranges::find(points, end);
  if (from == points.end() || to == points.end() || from == to)
    fail(
        "PROBLEM IN STOSEG51\nFOR IPLAN={} IELEM={}\nI={} ISEG={} IELEM3D={}\nJ1={} J2={}\nI1={} I2={} I3={}\n"
        "I4={} I5={} I6={}",
        prism.layer + 1, prism.triangle + 1, t + 1, j + 1, element + 1, start + 1, end + 1, points[0] + 1,
        points[1] + 1, points[2] + 1, points[3] + 1, points[4] + 1, points[5] + 1);
  return {static_cast<int>(from - points.begin()), static_cast<int>(to - points.begin())};
}

/// Stops if two neighbours have cut their common face along different diagonals.
void check_diagonals(const FeMesh& mesh, const MeshSegments& segments) {
  for (int element = 0; element < mesh.nelem; ++element)
    for (int j = 0; j < 6; ++j) {
      const int segment = segments.eltseg(element, j);
      const LocalPair ends{segments.gloseg(segment, 0), segments.gloseg(segment, 1)};
      // A tetrahedral diagonal is numbered by side and layer alone. Neighbours that cut a face
      // differently therefore share a segment number but not its ends, and the one whose ends were
      // overwritten is caught here.
      if (ends == ordered_ends(mesh, element, j, segments.oriseg(element, j))) continue;
      const auto [start, end] = ordered_ends(mesh, element, j, Orientation::forward);
      fail("\nERROR IN STOSEG51\nELEMENT {} SEGMENT {}\nPOINTS {} {}\nGLOBAL SEGMENT {}\nPOINTS {} {}", element + 1,
           j + 1, start + 1, end + 1, segment + 1, ends[0] + 1, ends[1] + 1);
    }
}

}  // namespace

void cpikle2(FeMesh& mesh, const IntVector& triangles) {
  for_each_prism(mesh, [&](Prism prism) {
    for (int vertex = 0; vertex < 6; ++vertex)
      mesh.ikle(prism_number(mesh, prism), vertex) = prism_point(mesh, triangles, prism, vertex);
  });
}

void cpikle3(FeMesh& mesh, const IntVector& triangles) {
  for_each_prism(mesh, [&](Prism prism) {
    const auto number = [&](int k) {
      const int point = triangles(prism.triangle, k);
      // In a subdomain the cut follows the numbers in `knolg`. Local numbers could order two
      // shared points differently on either side of an interface, and the face there would be cut
      // along both diagonals.
      return mesh.parallel ? mesh.parallel->knolg[point] : point;
    };
    const PrismCut& cut = prism_cut(number(0), number(1), number(2));
    for (int t = 0; t < 3; ++t)
      for (int k = 0; k < 4; ++k)
        mesh.ikle(tetrahedron_number(mesh, prism, t), k) = prism_point(mesh, triangles, prism, cut[t][k]);
  });
}

FeMesh base_of(const FeMesh& mesh) {
  FeMesh base;
  base.base = mesh.base;
  base.disc_table = mesh.disc_table;
  base.parallel = mesh.parallel;
  base.npoin = mesh.base.npoin;
  base.nelem = mesh.base.nelem;
  base.npbound = base.neleb = mesh.base.npbound;
  base.nsegment = ixor_nbseg(base.elm, base.disc_table);

  // The first prisms, like the first tetrahedra, start with their bottom triangle.
  base.ikle = allvec<int>("IKLE", base.nelem, 3);
  for (int k = 0; k < 3; ++k) std::copy_n(mesh.ikle.column(k).begin(), base.nelem, base.ikle.column(k).begin());
  base.boundary.nbor = allvec<int>("NBOR", base.npbound);
  // Only the bottom plane is taken, so `nbor` has to hold it before `extend_boundary` derives the
  // other planes from it.
  std::copy_n(mesh.boundary.nbor.begin(), base.npbound, base.boundary.nbor.begin());
  return base;
}

void eleb3d(FeMesh& mesh, const FeMesh& base) {
  extend_boundary(mesh, base);
  MeshBoundary& boundary = mesh.boundary;
  for (int layer = 0; layer < mesh.nplan - 1; ++layer)
    for (int k = 0; k < base.npbound; ++k) {
      const int face = layer * base.npbound + k;
      const auto corners = lateral_corners(base, k, layer);
      for (int j = 0; j < 4; ++j) boundary.iklbor(face, j) = corners[j];

      const int triangle = base.boundary.nelbor[k];
      // The corners are kept even when the base segment has no element; only the link to a prism
      // is left out.
      if (triangle == no_element) continue;
      boundary.nelbor[face] = prism_number(mesh, {triangle, layer});
      const int start = base.boundary.nulone(k, 0), end = next_vertex(start);
      // This is the order of `lateral_corners`, so entry j matches in both tables. For start = 2
      // the end is 0, giving 2, 0, 3, 5.
      const std::array vertices{start, end, end + 3, start + 3};
      for (int j = 0; j < 4; ++j) boundary.nulone(face, j) = vertices[j];
    }
}

void eleb3dt(FeMesh& mesh, const FeMesh& base) {
  extend_boundary(mesh, base);
  for (int layer = 0; layer < mesh.nplan - 1; ++layer)
    for (int k = 0; k < base.npbound; ++k) {
      const int triangle = base.boundary.nelbor[k];
      if (triangle == no_element) continue;
      const auto attach = [&](int face, const LocalFace& corners) {
        for (int t = 0; t < 3; ++t)
          if (attach_triangle(mesh, face, tetrahedron_number(mesh, {triangle, layer}, t), corners)) return true;
        return false;
      };
      const auto [a, b, c, d] = lateral_corners(base, k, layer);
      // Each layer has a block of lower triangles, then one of upper triangles. With 8 boundary
      // points, k = 3 in layer 1 gives faces 19 and 27.
      const int lower = 2 * layer * base.npbound + k, upper = lower + base.npbound;
      // The face is cut along b-d or along a-c, and the search tells which. Both halves must come
      // from the same cut to cover the face.
      const bool found = (attach(lower, {a, b, d}) && attach(upper, {b, c, d})) ||
                         (attach(lower, {a, b, c}) && attach(upper, {a, c, d}));
      if (!found) fail("PB IN ELEB3DT IELEM={} IPTFR={}", triangle + 1, k + 1);
    }
}

MeshSegments stoseg41(const FeMesh& mesh, const FeMesh& base) {
  MeshSegments segments = allocate_segments(mesh);
  for_each_prism(mesh, [&](Prism prism) {
    for (int j = 0; j < std::ssize(prism_segments); ++j) {
      const auto [from, to] = prism_segments[j];
      record_segment(segments, mesh, prism_number(mesh, prism), j, prism_segment(mesh, base, prism, from, to));
    }
  });
  return segments;
}

MeshSegments stoseg51(const FeMesh& mesh, const FeMesh& base) {
  MeshSegments segments = allocate_segments(mesh);
  for_each_prism(mesh, [&](Prism prism) {
    for (int t = 0; t < 3; ++t)
      for (int j = 0; j < 6; ++j) {
        const auto [from, to] = edge_in_prism(mesh, base, prism, t, j);
        record_segment(segments, mesh, tetrahedron_number(mesh, prism, t), j,
                       prism_segment(mesh, base, prism, from, to));
      }
  });
  // This has to wait until every prism is recorded, because a later neighbour can still overwrite
  // a segment's ends.
  check_diagonals(mesh, segments);
  return segments;
}

}  // namespace quirval
