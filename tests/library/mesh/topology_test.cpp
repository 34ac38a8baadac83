/*
 * Checks the integer tables that describe a finite element mesh: neighbours across sides, boundary
 * contours, segments and local numbering. Small meshes are compared entry by entry with tables
 * worked out by hand, while the larger basin is held to relations between tables, such as a
 * neighbour pointing back or a segment joining the points that ikle gives. row_of and values_of
 * turn rows and columns into plain vectors, so a failed comparison prints whole lists. Later tests
 * cover tetrahedron volumes, requests that must stop the run, and the neighbour lists of the
 * frontal product.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using Ints = std::vector<int>;

// Both triangles start at point 0 and share the diagonal 0-2, which becomes segment 4, after the
// four boundary sides.
const Triangulation square{{0, 1, 1, 0}, {0, 0, 1, 1}, {{0, 1, 2}, {0, 2, 3}}};

Ints row_of(const IntVector& table, int row) {
  Ints values;
  for (int k = 0; k < table.columns(); ++k) values.push_back(table(row, k));
  return values;
}

Ints values_of(std::span<const int> column) { return {column.begin(), column.end()}; }

TEST(Topology, SquareOfTwoTrianglesIsNumberedAsByHand) {
  const auto wall_at_south_east = [](double x, double y) {
    return x > y ? BoundaryType::wall : BoundaryType::prescribed;
  };
  const FeMesh mesh = make_mesh(square, {.elm = quadratic, .boundary_type = wall_at_south_east});
  EXPECT_EQ(row_of(mesh.ifabor, 0), (Ints{solid_side, solid_side, 1}));
  EXPECT_EQ(row_of(mesh.ifabor, 1), (Ints{0, liquid_side, liquid_side}));
  EXPECT_EQ(values_of(mesh.boundary.kp1bor.column(0)), (Ints{1, 2, 3, 0}));
  EXPECT_EQ(values_of(mesh.boundary.kp1bor.column(1)), (Ints{3, 0, 1, 2}));
  EXPECT_EQ(values_of(mesh.boundary.nelbor), (Ints{0, 0, 1, 1}));
  EXPECT_EQ(values_of(mesh.boundary.nulone.column(0)), (Ints{0, 1, 1, 2}));
  EXPECT_EQ(row_of(mesh.boundary.iklbor, 3), (Ints{3, 0, 7}));
  EXPECT_EQ(values_of(mesh.boundary.nbor), (Ints{0, 1, 2, 3, 4, 5, 6, 7}));
  // The middle of segment s is point 4 + s, so the diagonal gives point 8: third side of triangle
  // 0, first side of triangle 1.
  EXPECT_EQ(row_of(mesh.ikle, 0), (Ints{0, 1, 2, 4, 5, 8}));
  EXPECT_EQ(row_of(mesh.ikle, 1), (Ints{0, 2, 3, 8, 6, 7}));
  EXPECT_EQ(row_of(mesh.segments.gloseg, 4), (Ints{0, 2}));
  // Half segments are numbered 5 + s at the start of segment s and 10 + s at its end. Triangle 0
  // walks the diagonal from 2 to 0, against its stored direction, so its third side has 14 first
  // and 9 second.
  EXPECT_EQ(row_of(mesh.segments.eltseg, 0), (Ints{0, 1, 4, 5, 6, 14, 10, 11, 9, 15, 16, 17, 21, 22, 23}));
  // A point shared by both triangles, such as 0, 2 or the middle 8, gets the higher element
  // number.
  EXPECT_EQ(values_of(mesh.eltcar), (Ints{1, 0, 1, 1, 0, 0, 1, 1, 1}));
  EXPECT_EQ(mesh.max_elem_around, 2);
  EXPECT_EQ(mesh.mxptvs, 3);
}

TEST(Topology, BasinHasSymmetricNeighboursAndTwoContours) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  // Points minus segments plus triangles is 1 for a plane domain without holes and one less for
  // each hole, so 0 means one island.
  EXPECT_EQ(mesh.npoin - mesh.nsegment + mesh.nelem, 0);
  for (int element = 0; element < mesh.nelem; ++element)
    for (const int across : row_of(mesh.ifabor, element)) {
      if (!is_element(across)) continue;
      EXPECT_EQ(std::ranges::count(row_of(mesh.ifabor, across), element), 1);
    }

  std::set<int> walked;
  Ints contour_lengths;
  for (int start = 0; start < mesh.npbound; ++start) {
    EXPECT_EQ(mesh.boundary.previous(mesh.boundary.next(start)), start);
    EXPECT_EQ(row_of(mesh.segments.gloseg, start),
              (Ints{mesh.boundary.nbor[start], mesh.boundary.nbor[mesh.boundary.next(start)]}));
    int length = 0;
    // The walk stops at the first point already visited. Starting on a contour that is already
    // walked gives length 0, so each contour is counted once.
    for (int k = start; walked.insert(k).second; k = mesh.boundary.next(k)) ++length;
    if (length > 0) contour_lengths.push_back(length);
  }
  EXPECT_EQ(contour_lengths, (Ints{32, 8}));
  for (int segment = mesh.npbound; segment < mesh.nsegment; ++segment)
    EXPECT_LT(mesh.segments.gloseg(segment, 0), mesh.segments.gloseg(segment, 1));
}

TEST(Topology, TablesOfEveryElementGiveBackItsOwnPoints) {
  for (const Discretisation elm : {linear, quasi_bubble, quadratic, prism, cut_tetrahedron}) {
    SCOPED_TRACE(code_of(elm));
    const FeMesh mesh = rectangle_mesh(island_basin, {.elm = elm, .nplan = 3});
    std::map<int, std::set<int>> used;
    for (int element = 0; element < mesh.nelem; ++element)
      for (int j = 0; j < mesh.segments.eltseg.columns(); ++j) {
        auto [a, b] = local_segments(elm)[j];
        // Two elements can run along a shared segment in opposite directions but gloseg stores
        // only one, so the local ends are swapped before the comparison.
        if (mesh.segments.oriseg(element, j) == Orientation::reversed) std::swap(a, b);
        const int segment = mesh.segments.eltseg(element, j);
        ASSERT_EQ(row_of(mesh.segments.gloseg, segment), (Ints{mesh.ikle(element, a), mesh.ikle(element, b)}));
        used[segment] = {mesh.ikle(element, a), mesh.ikle(element, b)};
      }
    std::set<std::set<int>> pairs;
    for (const auto& [segment, pair] : used) pairs.insert(pair);
    // The count falls short if a segment is used by no element or if two segments join the same
    // two points.
    EXPECT_EQ(std::ssize(pairs), ixor_nbseg(elm, mesh.disc_table));

    for (int point = 0; point < mesh.eltcar.size(); ++point)
      EXPECT_EQ(std::ranges::count(row_of(mesh.ikle, mesh.eltcar[point]), point), 1);

    const MeshBoundary& boundary = mesh.boundary;
    ASSERT_EQ(boundary.iklbor.size(), mesh.neleb);
    for (int face = 0; face < mesh.neleb; ++face)
      for (int j = 0; j < boundary.iklbor.columns(); ++j)
        EXPECT_EQ(mesh.ikle(boundary.nelbor[face], boundary.nulone(face, j)), boundary.nbor[boundary.iklbor(face, j)]);
  }
}

TEST(Layers, OnePrismIsNumberedAsByHand) {
  const FeMesh mesh = make_mesh({{0, 1, 0}, {0, 0, 1}, {{0, 1, 2}}}, {.elm = prism, .nplan = 2});
  EXPECT_EQ(row_of(mesh.segments.eltseg, 0), (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 10, 13, 11, 14}));
  EXPECT_EQ(row_of(mesh.boundary.nulone, 1), (Ints{1, 2, 5, 4}));
  EXPECT_EQ(row_of(mesh.boundary.iklbor, 2), (Ints{2, 0, 3, 5}));
  // With two triangles per layer, a point belongs to the layer above it: plane 1 has the values of
  // plane 0 plus 2. The top plane has no layer above and repeats the values of plane 1.
  EXPECT_EQ(values_of(make_mesh(square, {.elm = prism, .nplan = 3}).eltcar),
            (Ints{1, 0, 1, 1, 3, 2, 3, 3, 3, 2, 3, 3}));
}

double volume_of(const FeMesh& mesh, int tetrahedron) {
  const auto edge = [&](int k) {
    const int from = mesh.ikle(tetrahedron, 0), to = mesh.ikle(tetrahedron, k);
    return std::array{mesh.x[to] - mesh.x[from], mesh.y[to] - mesh.y[from], mesh.z[to] - mesh.z[from]};
  };
  // The triple product is signed, so a tetrahedron whose points are listed in the mirrored order
  // gives a negative volume and fails the test below.
  const auto a = edge(1), b = edge(2), c = edge(3);
  return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
          a[2] * (b[0] * c[1] - b[1] * c[0])) /
         6;
}

TEST(Layers, TetrahedraFillTheirPrismsAndShareTheirFaces) {
  // The slope is the same in each plane and cancels in the thickness, which is 1 - 0 = 1 in the
  // lower layer and 4 - 1 = 3 in the upper one. A prism volume is therefore exactly area times 2 *
  // layer + 1.
  const auto elevation = [](double x, double y, int plane) { return 0.1 * x - 0.2 * y + plane * plane; };
  const FeMesh base = rectangle_mesh(island_basin);
  const FeMesh mesh = rectangle_mesh(island_basin, {.elm = cut_tetrahedron, .nplan = 3, .elevation = elevation});
  for (int layer = 0; layer < 2; ++layer)
    for (int triangle = 0; triangle < base.nelem; ++triangle) {
      double sum = 0.0;
      for (int t = 0; t < 3; ++t) {
        const double volume = volume_of(mesh, (3 * layer + t) * base.nelem + triangle);
        EXPECT_GT(volume, 0.0);
        sum += volume;
      }
      EXPECT_NEAR(sum, base.surfac[triangle] * (2 * layer + 1), 1e-12);
    }

  int hull_faces = 0;
  for (int element = 0; element < mesh.nelem; ++element)
    for (const int across : row_of(mesh.ifabor, element)) {
      hull_faces += across == solid_side;
      EXPECT_TRUE(across == solid_side || std::ranges::count(row_of(mesh.ifabor, across), element) == 1);
    }
  // The bottom and the top show one face per triangle. Each of the 32 + 8 = 40 boundary sides
  // shows a quadrilateral cut into two triangles in each of the two layers.
  EXPECT_EQ(hull_faces, 2 * base.nelem + 2 * 2 * 40);
}

TEST(Layers, FaultyRequestsStop) {
  EXPECT_TRUE(stops_with("CPIKLE2 : MINIMUM OF 2 PLANES", [] { make_mesh(square, {.elm = prism}); }));
  EXPECT_TRUE(stops_with("MERCATOR PROJECTION",
                         [] { make_mesh(square, {.elm = cut_tetrahedron, .nplan = 2, .origin_latitude = 0.0}); }));
}

TEST(FrontalTables, ListTheNeighboursOfEachPointInSegmentOrder) {
  const FeMesh mesh = make_mesh(square, {.storage = {StorageMode::by_segment, ProductOption::frontal}});
  const FrontalTables& tables = mesh.frontal.value();
  ASSERT_EQ(tables.limvoi.size(), 2u);
  auto link = tables.iklem1.begin();
  for (int run = 0; run < 2; ++run) {
    const auto [neighbours, first, end] = tables.limvoi[run];
    // The runs are (2, 0, 2) and (3, 2, 4): points 0 and 1 have two neighbours, points 2 and 3
    // have three. In the square as given, point 0 has three, so this mesh numbers its points
    // differently.
    EXPECT_EQ((Ints{neighbours, first, end}), (Ints{2 + run, 2 * run, 2 * run + 2}));
    for (int point = first; point < end; ++point)
      for (int slot = 0; slot < neighbours; ++slot, ++link) {
        const bool at_start = link->term < mesh.nsegment;
        EXPECT_EQ(row_of(mesh.segments.gloseg, link->segment),
                  at_start ? (Ints{point, link->neighbour}) : (Ints{link->neighbour, point}));
        // One of the two terms is the segment number and the other lies nsegment further on:
        // segment 4 of 5 has terms 4 and 9, and 4 + 9 = 2 * 4 + 5.
        EXPECT_EQ(link->term + link->transposed_term, 2 * link->segment + mesh.nsegment);
      }
  }
  EXPECT_TRUE(stops_with("UNKNOWN STORAGE IN FROPRO",
                         [] { make_mesh(square, {.storage = {.product = ProductOption::frontal}}); }));
}

}  // namespace
}  // namespace quirval::test
