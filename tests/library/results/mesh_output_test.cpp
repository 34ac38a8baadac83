/*
 * Writes small meshes to a results file and reads them back, checking what is stored against what
 * stays in memory. square_mesh fills by hand the tables that the writer needs, and the fixture's
 * written() creates the dataset, writes the mesh and returns the reader that belongs to the open
 * file.
 */
#include "library/results/mesh_output.h"

#include <gtest/gtest.h>

#include "library/results/output.h"
#include "support/listing_capture.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

/// The tables that a file needs, for elements over the unit square.
FeMesh square_mesh(Discretisation elm, int nplan, const std::vector<std::vector<int>>& elements) {
  FeMesh mesh;
  mesh.elm = elm;
  mesh.base = {.npoin = 4, .npbound = 4, .nelem = 2};
  mesh.nplan = nplan;
  mesh.npoin = mesh.npbound = 4 * nplan;
  mesh.nelem = static_cast<int>(elements.size());
  mesh.x = mesh.y = allvec("X", mesh.npoin);
  mesh.boundary.nbor = allvec<int>("NBOR", mesh.npbound + 4);  // with room for the middles of the sides
  for (int point = 0; point < mesh.npoin; ++point) {
    // Points are numbered plane by plane, four to a plane, so the remainder by 4 gives the corner
    // of the square.
    mesh.x[point] = point % 4 == 1 || point % 4 == 2 ? 1.0 : 0.0;
    mesh.y[point] = point % 4 >= 2 ? 1.0 : 0.0;
    mesh.boundary.nbor[point] = (point + 1) % mesh.npoin;
  }
  mesh.ikle = allvec<int>("IKLE", mesh.nelem, 4);
  for (int element = 0; element < mesh.nelem; ++element)
    for (int k = 0; k < 4; ++k) mesh.ikle(element, k) = elements[element][k];
  return mesh;
}

// The fourth column holds points 4 and 5, beyond the 4 points of the mesh; neither may show up in
// the connectivity read back.
FeMesh quasi_bubble_square() { return square_mesh(Discretisation::linear, 1, {{0, 1, 2, 4}, {0, 2, 3, 5}}); }

class MeshOutput : public testing::Test {
 protected:
  MorevanReader& written(const FeMesh& mesh, const CoordinateHook& to_file = {}) {
    create_dataset(file, "TITLE", {});
    write_mesh(file, mesh, {.nplan = 1}, to_file);
    return file.morevan();
  }

  // Members are built in this order and destroyed in reverse, so the directory exists before RES
  // is opened and outlives it.
  ScratchDirectory directory;
  FileDescriptor file = open_file("RES", FileAction::read_write, "MOREVAND");
};

TEST_F(MeshOutput, UndoesTheHookInTheFileOnly) {
  const FeMesh mesh = quasi_bubble_square();
  const auto halve = [](std::span<double> eastings, std::span<double>) {
    for (double& value : eastings) value /= 2.0;
  };
  written(mesh, halve);
  // The second writing shows that the hook was undone: eastings still halved in memory would reach
  // the file as 0.25 instead of 0.5.
  MorevanReader& reader = written(mesh, halve);
  EXPECT_TRUE(std::ranges::equal(mesh.x, std::vector{0.0, 1.0, 1.0, 0.0}));
  EXPECT_EQ(readgeo3(reader).x, (std::vector{0.0, 0.5, 0.5, 0.0}));
  // The plane count of 1 given to write_mesh is stored as 0 here, whereas ecrgeo stores it as 1.
  EXPECT_EQ(reader.header().nplan, 0);
  EXPECT_EQ(read_connectivity(reader).ikles, (std::vector{0, 1, 2, 0, 2, 3}));
  // For each point, its rank in nbor counted from 1: nbor is {1, 2, 3, 0}, so point 0 comes last
  // and gets 4.
  EXPECT_EQ(read_connectivity(reader).ipobo, (std::vector{4, 1, 2, 3}));
}

TEST_F(MeshOutput, CutTetrahedraAreStoredAsTheirPrismsInEveryLayer) {
  std::vector<std::vector<int>> elements{{0, 1, 2, 6}, {0, 2, 3, 7}, {0, 1, 6, 5},
                                         {0, 2, 7, 6}, {0, 5, 6, 4}, {0, 6, 7, 4}};
  // The upper layer repeats the six tetrahedra with each point raised by one plane of 4 points.
  for (int lower = 0; lower < 6; ++lower)
    for (int& point : elements.emplace_back(std::vector(elements[lower]))) point += 4;
  MorevanReader& reader = written(square_mesh(Discretisation::cut_tetrahedron, 3, elements));
  const MorevanHeader& header = reader.header();
  EXPECT_EQ(std::tuple(header.nplan, header.npoin, header.nelem, header.ndp), std::tuple(3, 12, 4, 6));
  // Three tetrahedra make one prism, so 12 become 4. The first has triangle 0, 1, 2 below and the
  // same points plus 4 above.
  EXPECT_EQ(read_connectivity(reader).ikles,
            (std::vector{0, 1, 2, 4, 5, 6, 0, 2, 3, 4, 6, 7, 4, 5, 6, 8, 9, 10, 4, 6, 7, 8, 10, 11}));

  FeMesh tetrahedra;
  tetrahedra.elm = Discretisation::tetrahedron;
  EXPECT_TRUE(stops_with("BAD ELEMENT TYPE FOR MOREVAN : 30", [&] { written(tetrahedra); }));
}

TEST_F(MeshOutput, EcrgeoAndItsStepsAreInSinglePrecision) {
  const FeMesh mesh = quasi_bubble_square();
  const OutputTable table{{.name = "X", .written = true}};
  Vector field = mesh.x;
  Vector* const varsor[] = {&field};
  ecrgeo(file, "ADJOINT", table, mesh, {.nplan = 1}, {});
  write_data(file, 0.1, {table, varsor, mesh.npoin});

  // The file was opened as MOREVAND, so a separate reader in single precision is set on the same
  // records.
  MorevanReader reader(file.records(), Precision::r4);
  EXPECT_EQ(reader.header().tag, "MOREVHAN");
  EXPECT_EQ(reader.header().nplan, 1);
  // 0.1 is not the same number in single and double precision, so equality with 0.1F shows that
  // the time was rounded too.
  EXPECT_EQ(read_named_variable(field, "X", reader).time, 0.1F);
}

}  // namespace
}  // namespace quirval::test
