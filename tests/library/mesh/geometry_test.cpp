/*
 * Checks the areas, normals and latitudes that a mesh gets when it is built, and the operations
 * that move fields between discretisations or between boundary and domain. Expected values come
 * from integral identities, from shapes small enough to work out by hand, and from a plane, which
 * linear interpolation reproduces. Unsupported combinations must stop with their message, which
 * stops_with looks for.
 */
#include "library/mesh/setup/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "frame/numerics/mercator.h"
#include "library/mesh/field_ops.h"
#include "library/objects/sums.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;

TEST(Geometry, BasinObeysTheDivergenceTheoremWhereverItLies) {
  // The second basin lies far from the origin, where rounding in the coordinates is larger, so it
  // gets a wider tolerance.
  for (const auto [x0, y0, tolerance] : {std::array{0.0, 0.0, 1e-12}, std::array{5e5, 5e6, 1e-6}}) {
    Rectangle shape = island_basin;
    shape.x0 = x0;
    shape.y0 = y0;
    const FeMesh mesh = rectangle_mesh(shape);
    const MeshBoundary& boundary = mesh.boundary;
    EXPECT_NEAR(ixor_sum(mesh.surfac), 56.0, tolerance);
    // surdet is the inverse of twice the area, so each element adds one half.
    EXPECT_NEAR(dots(mesh.surfac, mesh.surdet), 0.5 * mesh.nelem, tolerance);
    EXPECT_NEAR(ixor_sum(boundary.lgseg), 40.0, tolerance);
    // The normals of a closed contour, weighted by the side lengths, add up to zero.
    EXPECT_NEAR(dots(boundary.lgseg, boundary.xsgbor), 0.0, tolerance);
    EXPECT_NEAR(dots(boundary.lgseg, boundary.ysgbor), 0.0, tolerance);

    // Half the flux of the position vector out of the domain is its area. The segment form takes
    // the position at the midpoint, hence 0.25 with the sum of both ends; the point form relies on
    // the scaled normal holding half of each adjacent side.
    double by_segments = 0.0, by_points = 0.0;
    for (int k = 0; k < mesh.npbound; ++k) {
      const int a = boundary.nbor[k], b = boundary.nbor[boundary.next(k)];
      by_segments += 0.25 * boundary.lgseg[k] *
                     ((mesh.x[a] + mesh.x[b]) * boundary.xsgbor[k] + (mesh.y[a] + mesh.y[b]) * boundary.ysgbor[k]);
      by_points += 0.5 * (mesh.x[a] * boundary.xnebor(k, PointNormal::scaled) +
                          mesh.y[a] * boundary.ynebor(k, PointNormal::scaled));
    }
    EXPECT_NEAR(by_segments, 56.0, tolerance);
    EXPECT_NEAR(by_points, 56.0, tolerance);
  }
}

TEST(Geometry, CornerNormalIsWeightedByTheSideLengths) {
  // Point 1 is the south-east corner, between the bottom side of length 4 with normal (0, -1) and
  // the right side of length 3 with normal (1, 0). Weighted by length they add up to (3, -4),
  // which normalises to (0.6, -0.8).
  const MeshBoundary boundary = rectangle_mesh({.nx = 1, .ny = 1, .dx = 4.0, .dy = 3.0}).boundary;
  EXPECT_DOUBLE_EQ(boundary.xnebor[1], 0.6);
  EXPECT_DOUBLE_EQ(boundary.ynebor[1], -0.8);
  EXPECT_DOUBLE_EQ(boundary.xsgbor(1, SegmentNormal::starting), 1.0);
  EXPECT_DOUBLE_EQ(boundary.ysgbor(1, SegmentNormal::ending), -1.0);
  EXPECT_DOUBLE_EQ(boundary.ysgbor(1, SegmentNormal::ending_scaled), -4.0);
  // The triangle on the bottom side rises 3 above it.
  EXPECT_DOUBLE_EQ(boundary.disbor[0], 3.0);
}

TEST(Geometry, TipOfAThinWallTakesTheDirectionOfItsSegment) {
  // A diamond, slit from its centre to its east corner, which exists twice.
  const FeMesh mesh =
      make_mesh({{0, 1, 0, -1, 0, 1}, {0, 0, 1, 0, -1, 0}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}});
  // The two sides that meet here run along the slit in opposite directions, so their normals (0,
  // 1) and (0, -1) cancel and leave nothing to normalise. The normal must then point along the
  // slit, out of the material.
  const int tip = 2;  // the contour starts at the south corner
  ASSERT_EQ(mesh.boundary.nbor[tip], 0);
  EXPECT_DOUBLE_EQ(mesh.boundary.xnebor[tip], 1.0);
  EXPECT_DOUBLE_EQ(mesh.boundary.ynebor[tip], 0.0);
}

TEST(Geometry, AProjectedMeshFindsItsLatitudesAgain) {
  constexpr double degree = std::numbers::pi / 180;
  Triangulation grid =
      triangulate({.nx = 2, .ny = 2, .dx = degree, .dy = degree, .x0 = -5 * degree, .y0 = 47 * degree});
  // The projection overwrites grid.y, so the latitudes in radians are kept first.
  const std::vector<double> latitudes = grid.y;
  project_mercator(grid.x, grid.y, {.latitude = 48.0, .longitude = -4.0});
  const FeMesh mesh = make_mesh(grid, {.origin_latitude = 48.0});
  for (int i = 0; i < mesh.npoin; ++i) EXPECT_NEAR(std::atan2(mesh.sinlat[i], mesh.coslat[i]), latitudes[i], 1e-12);
}

TEST(Geometry, SphericalMeshesAreScaledByTheCosineOfTheLatitude) {
  std::vector<double> cosine(1), sine(1);
  // The angle 5 pi / 12 is pi / 4 plus half of 60 degrees, so this ordinate belongs to latitude
  // 60.
  mercator_latitudes(cosine, sine, 0.0, std::vector{6370000.0 * std::log(std::tan(std::numbers::pi * 5.0 / 12.0))});
  EXPECT_NEAR(cosine[0], 0.5, 1e-14);
  EXPECT_NEAR(sine[0], std::sqrt(0.75), 1e-14);

  const FeMesh mesh = rectangle_mesh({.nx = 1, .ny = 1}, {.origin_latitude = 60.0});
  // Areas shrink by the squared cosine, 0.5 * 0.5, while surdet stays that of the flat triangle of
  // area 0.5.
  EXPECT_NEAR(ixor_sum(mesh.surfac), 0.25, 1e-6);
  EXPECT_DOUBLE_EQ(mesh.surdet[0], 1.0);
  const FeMesh prisms = rectangle_mesh({.nx = 1, .ny = 1}, {.elm = prism, .nplan = 3, .origin_latitude = 60.0});
  // Three planes make two layers of prisms, each contributing 0.25.
  EXPECT_NEAR(ixor_sum(prisms.surfac), 0.5, 1e-6);
}

double plane(double x, double y) { return 2.0 * x - 3.0 * y + 1.0; }

TEST(FieldOps, RaisingTheDiscretisationReproducesAPlane) {
  for (const Discretisation elm : {quasi_bubble, quadratic}) {
    const FeMesh mesh = rectangle_mesh(island_basin, {.elm = elm});
    const Vector exact = sample(mesh, elm, plane);
    // Allocating for the larger discretisation leaves room for chgdis to extend the field after it
    // is set back to linear. TIGHT below has no such room and must stop.
    Vector field = allvec("FIELD", elm, mesh.disc_table, 2);
    field.set_discretisation(linear, mesh.disc_table);
    // The two columns get opposite signs, so a mix-up between them would show.
    for (int point = 0; point < mesh.npoin; ++point) field(point, 0) = -(field(point, 1) = exact[point]);

    chgdis(field, linear, elm, mesh);
    ASSERT_EQ(field.size(), exact.size());
    for (int point = 0; point < field.size(); ++point) {
      EXPECT_NEAR(field(point, 0), -exact[point], 1e-13);
      EXPECT_NEAR(field(point, 1), exact[point], 1e-13);
    }
    chgdis(field, elm, linear, mesh);
    EXPECT_EQ(field.size(), mesh.npoin);

    Vector tight = allvec("TIGHT", linear, mesh.disc_table);
    EXPECT_TRUE(stops_with("EXTENSION IMPOSSIBLE FOR TIGHT", [&] { chgdis(tight, linear, elm, mesh); }));
    EXPECT_TRUE(stops_with("CASE NOT IMPLEMENTED", [&] { chgdis(field, quasi_bubble, quadratic, mesh); }));
  }
}

TEST(FieldOps, BoundaryAndDomainMeetThroughTheBoundaryTables) {
  const FeMesh mesh = rectangle_mesh({.nx = 1, .ny = 1}, {.elm = quadratic});
  const auto values = [](const Vector& vector) { return std::vector<double>(vector.begin(), vector.end()); };
  Vector edge = zero_vector("EDGE", boundary_quadratic, mesh.disc_table);
  osbd<"X=CY">({.x = edge, .y = sample(mesh, quadratic, plane), .c = 2.0}, mesh);
  // The four corners come first in contour order, then the midpoints of the sides. At (1, 0) the
  // plane is 3, which c doubles to 6; halfway up the right side it is 1.5, which gives 3.
  EXPECT_EQ(values(edge), (std::vector<double>{2, 6, 0, -4, 4, 3, -2, -1}));

  Vector field = zero_vector("FIELD", linear, mesh.disc_table);
  osdb<"X=X-YZ">({.x = field, .y = edge, .z = edge}, mesh);
  // Only the corner values of the edge reach a linear field. Contour order is points 0, 1, 3, 2,
  // so the -4 at the fourth boundary point lands squared and negated at point 2.
  EXPECT_EQ(values(field), (std::vector<double>{-4, -36, -16, 0}));
  EXPECT_EQ(p_dots(field, field, mesh), 1568.0);

  Vector perimeters = zero_vector("SUMS", per_triangle, mesh.disc_table);
  osdb<"X=X+Y">({.x = perimeters, .y = mesh.boundary.lgseg}, mesh);
  // Each triangle owns two outer sides of length 1.
  EXPECT_EQ(values(perimeters), (std::vector<double>{2, 2}));

  EXPECT_TRUE(stops_with("NOT IMPLEMENTED", [&] { osbd<"X=Y">({.x = edge, .y = perimeters}, mesh); }));
  EXPECT_TRUE(stops_with("WRONG DIMENSIONS", [&] { osdb<"X=Y">({.x = field, .y = field}, mesh); }));
  EXPECT_TRUE(stops_with("DIFFERENT SIZES", [&] { p_dots(field, edge, mesh); }));
}

}  // namespace
}  // namespace quirval::test
