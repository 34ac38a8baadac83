/*
 * Checks the dual cells, one around each mesh point, first by identities that do not depend on the
 * mesh and then on two tiny meshes worked out by hand. The cells come either with a mesh that asks
 * for finite volumes or straight from build_dual_cells, whose warnings are read back from the
 * captured listing.
 */
#include "library/mesh/dual_cells.h"

#include <cmath>

#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

TEST(DualCells, AreClosedAndCoverTheDomain) {
  const FeMesh mesh = rectangle_mesh(island_basin, {.finite_volumes = true});
  const DualCells& cells = mesh.cells.value();
  std::vector<std::array<double, 2>> outflow(mesh.npoin);
  double area = 0.0;
  // Column 2 of vnoin is the interface length and columns 0 and 1 its normal. The normal points
  // from the first point of the segment to the second, so what leaves one cell enters the other.
  for (int s = 0; s < mesh.nsegment; ++s) {
    const int from = mesh.segments.gloseg(s, 0), to = mesh.segments.gloseg(s, 1);
    EXPECT_GT(cells.vnoin(s, 0) * (mesh.x[to] - mesh.x[from]) + cells.vnoin(s, 1) * (mesh.y[to] - mesh.y[from]), 0.0);
    for (const int axis : {0, 1}) {
      outflow[from][axis] += cells.vnoin(s, 2) * cells.vnoin(s, axis);
      outflow[to][axis] -= cells.vnoin(s, 2) * cells.vnoin(s, axis);
    }
    area += cells.airst(s, 0) + cells.airst(s, 1);
  }
  // Interfaces alone leave the cell of a boundary point open along the domain edge; the scaled
  // outward normal closes it.
  for (int k = 0; k < mesh.npbound; ++k) {
    outflow[mesh.boundary.nbor[k]][0] += mesh.boundary.xnebor(k, PointNormal::scaled);
    outflow[mesh.boundary.nbor[k]][1] += mesh.boundary.ynebor(k, PointNormal::scaled);
  }
  for (const auto& [x, y] : outflow) EXPECT_LT(std::hypot(x, y), 1e-12);
  EXPECT_NEAR(area, 56.0, 1e-12);
}

TEST(DualCells, DifferentiateALinearField) {
  // With the shift, y is near 5e6 and its differences lose digits, hence the wider tolerance
  // below.
  for (const double shift : {0.0, 5e5}) {
    Rectangle basin = island_basin;
    basin.x0 = shift;
    basin.y0 = 10 * shift;
    const FeMesh mesh = rectangle_mesh(basin, {.finite_volumes = true});
    for (int element = 0; element < mesh.nelem; ++element) {
      double along_x = 0.0, along_y = 0.0;
      const BasisGradients basis = basis_gradients(mesh, element);
      for (int k = 0; k < 3; ++k) {
        const double value = 2 * mesh.x[mesh.ikle(element, k)] - 3 * mesh.y[mesh.ikle(element, k)] + 1;
        along_x += basis.x[k] * value;
        along_y += basis.y[k] * value;
      }
      EXPECT_LT(std::hypot(along_x - 2, along_y + 3), shift == 0.0 ? 1e-12 : 1e-6);
    }
  }
}

TEST(DualCells, OfASquareWithACentroidAtTheOrigin) {
  const ListingCapture listing;
  const DualCells cells = build_dual_cells(make_mesh({{-2, 1, 1, -2}, {-1, -1, 2, 2}, {{0, 1, 2}, {0, 2, 3}}}));
  constexpr int diagonal = 4;
  EXPECT_EQ(cells.jmi[diagonal], 1);
  // The interface runs from the centroid (0, 0) to the centroid (-1, 1), and cuts the triangles at (-2, -1) and (1, 2).
  for (const int end : {0, 1}) EXPECT_DOUBLE_EQ(cells.airst(diagonal, end), 1.5);
  EXPECT_DOUBLE_EQ(cells.vnoin(diagonal, 2), std::sqrt(2.0));
  // On an outer side the interface ends at the midpoint: from (0, 0) to (-0.5, -1) it measures
  // sqrt(1.25).
  for (int s = 0; s < diagonal; ++s) EXPECT_DOUBLE_EQ(cells.vnoin(s, 2), std::sqrt(1.25));
  // The cell of point 0 takes a third of two triangles of area 4.5, which gives 3, divided by the
  // lengths of its three interfaces.
  EXPECT_DOUBLE_EQ(cells.dthaut[0], 3.0 / (std::sqrt(2.0) + 2 * std::sqrt(1.25)));
  EXPECT_EQ(listing.text(), "");
}

TEST(DualCells, WarnOfAnInterfaceThatLeavesItsTriangles) {
  // The centroids are (10/3, 1/3) and (10/3, -1/3), so the line between them crosses y = 0 beyond
  // the shared segment, which ends at x = 1.
  const FeMesh arrow = make_mesh({{0, 1, 9, 9}, {0, 0, 1, -1}, {{0, 1, 2}, {1, 0, 3}}});
  const ListingCapture listing;
  build_dual_cells(arrow);
  EXPECT_EQ(listing.text(), " MESH WITH POOR QUALITY \n FOR INSTANCE, SEE ELEMENT : 1\n WITH NODES 1 2 3\n");
}

}  // namespace
}  // namespace quirval::test
