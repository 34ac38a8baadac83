/*
 * Turns a mesh into the connectivity, coordinates and label that `write_mesh_morevan` stores. The
 * entries that take an `FeMesh` go through `write_geometry`, while the one that takes a `MeshView`
 * hands the caller's view on as it is. The precision follows the file's format, except in
 * `ecrgeo`, which sets the format itself and creates the dataset before the geometry.
 */
#include "library/results/mesh_output.h"

#include <vector>

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr int triangle_points = 3;

int stored_points_per_element(const FeMesh& mesh) {
  if (mesh.is_layered()) return 2 * triangle_points;
  if (mesh.elm == Discretisation::linear) return triangle_points;
  if (mesh.elm == Discretisation::quadrilateral) return 4;
  fail({.fr = "TYPE ELEMENT ERRONE POUR MOREVAN : {}", .en = "BAD ELEMENT TYPE FOR MOREVAN : {}"},
       per_element(mesh.elm));
}

/// The prisms that the tetrahedra were cut from. The first tetrahedra stand on the triangles of the base.
std::vector<int> uncut_prisms(const FeMesh& mesh) {
  // Points are numbered plane after plane, so the same point one plane up is `plane_points`
  // further on. With 100 points in a plane, base point 7 becomes 207 and 307 in layer 2. A prism
  // is its lower triangle, then its upper one, which makes six entries.
  const int plane_points = mesh.base.npoin;
  std::vector<int> ikles;
  for (int layer = 0; layer < mesh.nplan - 1; ++layer)
    for (int triangle = 0; triangle < mesh.base.nelem; ++triangle)
      for (const int plane : {layer, layer + 1})
        for (int k = 0; k < triangle_points; ++k) ikles.push_back(mesh.ikle(triangle, k) + plane * plane_points);
  return ikles;
}

std::vector<int> stored_connectivity(const FeMesh& mesh, int ndp) {
  if (mesh.elm == Discretisation::cut_tetrahedron) return uncut_prisms(mesh);
  std::vector<int> ikles;
  for (int element = 0; element < mesh.nelem; ++element)
    for (int k = 0; k < ndp; ++k) ikles.push_back(mesh.ikle(element, k));
  return ikles;
}

void write_geometry(RecordFile& file, Precision precision, const FeMesh& mesh, const MeshLabel& label,
                    const CoordinateHook& to_file) {
  const int ndp = stored_points_per_element(mesh);
  const std::vector<int> ikles = stored_connectivity(mesh, ndp);
  // The hook changes the coordinates it is given, so it gets copies, cut to the `npoin` points in
  // use, and the mesh keeps its own.
  std::vector<double> x(mesh.x.begin(), mesh.x.begin() + mesh.npoin);
  std::vector<double> y(mesh.y.begin(), mesh.y.begin() + mesh.npoin);
  if (to_file) to_file(x, y);

  MeshView view{.ndp = ndp, .ikles = ikles, .nbor = std::span(mesh.boundary.nbor).first(mesh.npbound), .x = x, .y = y};
  if (mesh.parallel) view.knolg = mesh.parallel->knolg;
  write_mesh_morevan(file, precision, view, label);
}

// A count of 1 or less gives 0, and 5 stays 5.
int stored_planes(int nplan) { return nplan > 1 ? nplan : 0; }

}  // namespace

void write_mesh(FileDescriptor& file, const FeMesh& mesh, MeshLabel label, const CoordinateHook& to_file) {
  const Precision precision = native_precision(file.file_format, "WRITE_MESH");
  // `label` is a copy, so the caller's plane count is left alone.
  label.nplan = stored_planes(mesh.nplan);
  write_geometry(file.records(), precision, mesh, label, to_file);
}

void write_mesh(FileDescriptor& file, const MeshView& mesh, MeshLabel label) {
  const Precision precision = native_precision(file.file_format, "WRITE_MESH");
  label.nplan = stored_planes(label.nplan);
  write_mesh_morevan(file.records(), precision, mesh, label);
}

void ecrgeo(FileDescriptor& file, std::string_view title, const OutputTable& table, const FeMesh& mesh,
            const MeshLabel& label, const CoordinateHook& to_file) {
  // Steps written later take their precision from the format, so it has to agree with the `r4`
  // used for the geometry below.
  file.file_format = "MOREVAN";
  create_dataset_morevan(file.records(), title, "MOREVHAN", written_names(table));
  write_geometry(file.records(), Precision::r4, mesh, label, to_file);
}

}  // namespace quirval
