/*
 * Checks the way from a geometry file and a boundary-conditions file to a finished mesh, and the
 * messages that stop it when they disagree. Small files are written from a description, allocated
 * reads the geometry back, and completed adds the boundary rows and runs inixor, so a test only
 * changes the part it needs. The later tests go beneath this path, to the row parser, the
 * tetrahedra and the tables for subdomains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/morevan/writer.h"
#include "frame/parallel.h"
#include "frame/text/text_input.h"
#include "library/mesh/boundary_file.h"
#include "library/mesh/setup/allocation.h"
#include "library/mesh/setup/completion.h"
#include "library/mesh/setup/neighbours.h"
#include "library/mesh/setup/segments.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

using enum Discretisation;

/// The unit square, in four triangles around its centre.
struct MeshFiles {
  std::vector<double> x{0, 1, 1, 0, 0.5}, y{0, 0, 1, 1, 0.5};
  // Four counterclockwise triangles, each with the centre, point 4, as its last point.
  std::vector<int> ikles{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  std::vector<int> flagged{0, 1, 2, 3};  ///< the boundary points of the geometry file
  std::vector<int> listed{1, 2, 3, 4};   ///< those of the boundary-conditions file, from 1
  MeshOptions options = {};
};

FeMesh allocated(const MeshFiles& files, const CoordinateOptions& coordinates = {}) {
  // Declared before the file, the directory is destroyed after it.
  const ScratchDirectory directory;
  RecordFile file("geometry", FileAction::read_write);
  create_dataset_morevan(file, "SQUARE", "MOREVAND", {});
  write_mesh_morevan(file, Precision::r8, {.ikles = files.ikles, .nbor = files.flagged, .x = files.x, .y = files.y});
  MorevanReader reader(file, Precision::r8);
  return almesh(reader, files.options, coordinates);
}

FeMesh completed(const MeshFiles& files, const CompletionOptions& options = {}) {
  FeMesh mesh = allocated(files);
  std::string lines;
  // The twelfth number of a row is the boundary point, and the order of the rows becomes the order
  // of the boundary points.
  for (const int point : files.listed) lines += compose("2 2 2 0 0 0 0 2 0 0 0 {} 1\n", point);
  TextInput file("boundary", lines);
  // The rows are read first because inixor needs their depth types.
  inixor(mesh, column_of(leclim(file, mesh), &BoundaryRow::lihbor), options);
  return mesh;
}

TEST(Reading, FilesBecomeCompleteMeshes) {
  const ListingCapture listing;
  const FeMesh mesh = completed({.listed = {3, 1, 4, 2}}, {.lvmac = 100});
  EXPECT_EQ(mesh.surfac[3], 0.25);
  // Row 0 is corner 3, counted from 1. The next corner round the square is 4, which stands in row
  // 2.
  EXPECT_EQ(mesh.boundary.next(0), 2);
  EXPECT_EQ(mesh.veclength, 1024);
  EXPECT_EQ(mesh.m().offdiag.columns(), 6);
  EXPECT_TRUE(listing.contains("ELEMENTS AROUND A POINT:   4"));
  EXPECT_TRUE(listing.contains("MESH: MESH   ALLOCATED"));

  const FeMesh prisms = completed({.options = {.elm = prism, .nplan = 3}});
  // Four sides times two layers give 8 boundary faces. Each plane has five points, so point 14 is
  // the centre of the top plane, and the last boundary point is 3 + 2 * 5 = 13.
  EXPECT_EQ(prisms.neleb, 8);
  EXPECT_EQ(prisms.x[14], 0.5);
  EXPECT_EQ(prisms.boundary.nbor[11], 13);

  // The user's correction works on the coordinates while the mesh is being allocated.
  const auto stretch = [](std::span<double> x, std::span<double>) { x[1] = 7.0; };
  EXPECT_EQ(allocated({}, {.corrxy = stretch}).x[1], 7.0);
}

TEST(Reading, BadMeshesStopWithTheirMessage) {
  // The sixth point lies inside the first triangle. With a fifth triangle (4, 0, 5) it puts three
  // elements on the side from 0 to 4; without one it belongs to no element.
  const std::vector<double> x6{0, 1, 1, 0, 0.5, 0.5}, y6{0, 0, 1, 1, 0.5, 0.2};
  // The second triangle runs clockwise, so its determinant is negative.
  const std::vector<int> flipped{0, 1, 4, 2, 1, 4, 2, 3, 4, 3, 0, 4};
  // Each case spoils one thing in files that otherwise agree. For STARTS SEVERAL, two triangles
  // touch only at the centre, which therefore begins the boundary sides towards 0 and towards 2.
  const std::pair<const char*, MeshFiles> cases[] = {
      {"ELEMENT      2 : NEGATIVE DETERMINANT", {.ikles = flipped}},
      {"POINT 4 HAS THE COORDINATE", {.x = {0, 1, 1, NAN, 0.5}}},
      {"VOISIN : ERROR IN THE MESH", {.x = x6, .y = y6, .ikles = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4, 4, 0, 5}}},
      {"POINT 6 BELONGS TO NO ELEMENT", {.x = x6, .y = y6}},
      {"LISTS IT A SECOND TIME", {.listed = {1, 2, 2, 4}}},
      {"ERROR AT POINT:         3", {.listed = {1, 2, 5, 4}}},
      {"STARTS NO BOUNDARY SIDE", {.flagged = {0, 1, 2, 3, 4}, .listed = {1, 2, 3, 4, 5}}},
      {"STARTS SEVERAL", {.ikles = {0, 1, 4, 2, 3, 4}, .flagged = {0, 1, 2, 3, 4}, .listed = {1, 2, 3, 4, 5}}},
      {"3 LINES INSTEAD OF     4", {.listed = {1, 2, 3}}},
      {"LINE 3: POINT 9 IS NOT BETWEEN 1 AND 5", {.listed = {1, 2, 9, 4}}},
      {"RENUMBERING OF POINTS",
       {.x = {0.5, 0, 1, 1, 0},
        .y = {0.5, 0, 0, 1, 1},
        .ikles = {1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0},
        .flagged = {1, 2, 3, 4},
        .listed = {2, 3, 4, 5},
        .options = {.storage = {StorageMode::by_segment, ProductOption::frontal}}}},
      {"UNKNOWN ELEMENT FOR IKLBOR", {.options = {.elm = six_point_triangle}}},
      {"HAVE 3 POINTS INSTEAD OF 4", {.options = {.elm = tetrahedron}}},
      {"UNKNOWN STORAGE:     2", {.options = {.storage = {StorageMode{2}}}}},
  };
  for (const auto& row : cases) EXPECT_TRUE(stops_with(row.first, [&] { completed(row.second); }));
  // Comparisons with NaN are false, so a plain test for a negative determinant would let this
  // triangle through.
  EXPECT_TRUE(stops_with("NEGATIVE DETERMINANT", [] { make_mesh({{0, 1, 0}, {0, 0, NAN}, {{0, 1, 2}}}); }));
}

TEST(Reading, BoundaryRowsAreNormalised) {
  const ListingCapture listing;
  FeMesh mesh = allocated({});
  // The rows mix line ends, commas and blanks, carry extra text, and the third one continues on
  // the next line. None of this may shift the columns.
  TextInput file("boundary",
                 "0 0 0 1. 2. 3. 4. 2 5. 6. 7. 1 11\r\n1 1 4 1. 2. 3. 4. 4 5. 6. 7. 2 12 ignored\n"
                 "4,5,6,1.,2.,3.,4.,5,5.\n6. 7. 3 13\n5 4 4 1. 2. 3. 4. 5 5. 6. 7. 4 14\n");
  const std::vector<BoundaryRow> rows = leclim(file, mesh);
  using enum BoundaryType;
  EXPECT_EQ(column_of(rows, &BoundaryRow::lihbor), (std::vector{wall, free, free, prescribed}));
  EXPECT_EQ(rows[1].liubor, replaced);
  // A value is kept only where its own type is prescribed: the third row has velocity types 5 and
  // 6, so its 2 and 3 survive, while type 4 in the last row sets both to zero.
  EXPECT_EQ(column_of(rows, &BoundaryRow::ubor), (std::vector<double>{0, 0, 2, 0}));
  EXPECT_EQ(column_of(rows, &BoundaryRow::vbor), (std::vector<double>{0, 0, 3, 0}));
  EXPECT_EQ(column_of(rows, &BoundaryRow::tbor), (std::vector<double>{0, 0, 5, 5}));
  EXPECT_EQ((std::array{rows[2].hbor, rows[2].chbord, rows[2].atbor, rows[2].btbor}), (std::array{1.0, 4.0, 6.0, 7.0}));
  EXPECT_EQ(rows[3].label, 14);
  EXPECT_TRUE(listing.contains("ADHERENCE SUR LA HAUTEUR AU POINT      1"));
  // read_boundary_rows starts at the top of the file again and returns the rows as written, so the
  // first one still has its 2.
  EXPECT_EQ(read_boundary_rows(file, mesh)[0].ubor, 2.0);

  TextInput bad("boundary", "2 2 2 0 0 0 0 2 0 0 0 1 1\n2 2 wall 0 0 0 0 2 0 0 0 2 2\n");
  EXPECT_TRUE(stops_with("AT LINE      2", [&] { leclim(bad, mesh); }));
}

TEST(Reading, TetrahedraGetTheirHullAndStopAtTheSegments) {
  const ListingCapture listing;
  const auto pair_of_tetrahedra = [](int neleb) {
    // The two tetrahedra share the face 0, 1, 2, which leaves 8 - 2 = 6 faces on the hull.
    FeMesh mesh = allocate_mesh({{0, 1, 2, 3, 2, 1, 0, 4}, {1, 2, 3, 4, 5}, 5},
                                {{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, -1}, {}, SpatialProjection::cartesian},
                                {.elm = tetrahedron}, neleb);
    // Numbering the boundary points backwards keeps boundary numbers and point numbers apart.
    for (int k = 0; k < 5; ++k) mesh.boundary.nbor[k] = 4 - k;
    return mesh;
  };
  FeMesh mesh = pair_of_tetrahedra(6);
  EXPECT_EQ(mesh.mxptvs, 4);
  // The stop comes only at the segments, after the neighbours and the hull have been filled in, so
  // these can still be checked.
  EXPECT_TRUE(stops_with("ELEMENT 31 NOT IMPLEMENTED FOR SEGMENTS", [&] { inixor(mesh, {}); }));
  EXPECT_EQ(mesh.ifabor(0, 0), 1);
  EXPECT_EQ(mesh.boundary.nelbor[3], 1);
  // Boundary number 1 is point 4 - 1 = 3, which belongs to the first tetrahedron.
  EXPECT_EQ(mesh.boundary.iklbor(0, 0), 1);

  // With room for five faces the sixth has no place, which must be reported as an error in the
  // mesh.
  mesh = pair_of_tetrahedra(5);
  EXPECT_TRUE(stops_with("ELEBD31 : ERROR IN MESH", [&] { inixor(mesh, {}); }));
}

TEST(SubdomainSetUp, BoundaryFileGivesTheInterfaceTables) {
  const ListingCapture listing;
  FeMesh mesh = allocated({.flagged = {0, 1}});
  mesh.parallel.emplace();
  mesh.parallel->knogl.resize(20);
  mesh.parallel->ifapar.resize(4);
  // For a subdomain each row has four more columns, the first of them the cut and the last the
  // liquid boundary. After the rows come the interface points with their processors, then the
  // elements with neighbours across their sides.
  TextInput file("boundary",
                 "5 4 4 0 0 0 0 2 0 0 0 1 1 -7 1.5 2.5 3\n2 2 2 0 0 0 0 2 0 0 0 2 2 8 0 0 0\n"
                 "2\n17 1 -1 -1 -1 -1 -1 -1 -1 -1\n1\n2 7 0 3 1 0 2\n");
  set_processor_words({.nproc = 8, .nptir = 1});
  const std::vector<BoundaryRow> rows = leclim(file, mesh);
  set_processor_words({});

  using enum ParallelTables::BoundaryCut;
  // Liquid boundaries count from 1 in the file and 0 means none, so 3 becomes 2.
  EXPECT_EQ(column_of(rows, &BoundaryRow::numliq), (std::vector{2, no_liquid_boundary}));
  // The sign tells on which side of the point the contour is cut: -7 gives previous and 8 gives
  // next.
  EXPECT_EQ(mesh.parallel->iseg, (std::vector{previous, next}));
  EXPECT_EQ(mesh.parallel->nachb.at(0).point, 16);
  // The row is for element 2, stored at index 1. Its second side has 0 in both groups of three and
  // so has no neighbour.
  EXPECT_EQ(mesh.parallel->ifapar[1].processor, (std::array{7, no_processor, 3}));
  EXPECT_TRUE(listing.contains("2 INTERFACE POINTS IN CONLIM FILE"));
}

TEST(SubdomainSetUp, SharedSidesAreMarkedSortedAndHalved) {
  FeMesh mesh = make_mesh({{0, 1, 1, 0}, {0, 0, 1, 1}, {{0, 1, 2}, {0, 2, 3}}}, {.elm = quadratic});
  ParallelTables& tables = mesh.parallel.emplace();
  // Global numbers fall as local ones rise, so an order by global number differs from the local
  // one.
  tables.knolg = {9, 8, 7, 6};
  tables.nachb = {{.point = 1}, {.point = 2}, {.point = 3}};
  tables.side_neighbours = {{.lssesg = 1, .sides = {{0, 1}, {1, 1}}, .nh_csg = {}}};
  tables.fac = sample(mesh, quadratic, [](double, double) { return 1.0; });
  mesh.base.npbound = 2;

  mesh.ifabor = voisin(mesh);
  half_at_interface_sides(mesh);
  comp_nh_com_seg(mesh);
  // Values 0 to 3 belong to points and are left alone. Segments 1 and 2, at indices 5 and 6, are
  // shared with one processor and count half.
  EXPECT_TRUE(std::ranges::equal(tables.fac, std::vector{1.0, 1.0, 1.0, 1.0, 1.0, 0.5, 0.5, 1.0, 1.0}));
  // Segment 2 has the global points 7 and 6, segment 1 has 8 and 7, so segment 2 comes first. An
  // order by global number is one that both processors can reach on their own.
  EXPECT_EQ(tables.side_neighbours[0].nh_csg, (std::vector{2, 1}));
}

}  // namespace
}  // namespace quirval::test
