/*
 * Builds a mesh up to its coordinates and connectivity, from a geometry file or from arrays. The
 * file route reads header, connectivity and coordinates in that order and hands them to the array
 * route, which does the building. There the counts of the base come first, then the table of
 * discretisations derived from them, and the later arrays take their sizes from that table. A
 * count of the base must therefore be final before the table is filled. Layered meshes start from
 * a plane mesh of triangles that is repeated in every plane.
 */
#include "library/mesh/setup/allocation.h"

#include <algorithm>
#include <utility>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/setup/layered.h"
#include "library/mesh/setup/neighbours.h"

namespace quirval {
namespace {

using enum Discretisation;

// Layered elements count 3 here, because their input is the triangles of the base and the layers
// are built afterwards.
int file_points_per_element(Discretisation elm) { return elm == tetrahedron ? 4 : 3; }

void check_options(const MeshOptions& options) {
  const Discretisation elm = options.elm;
  if (elm == six_point_triangle) fail("ALMESH : UNKNOWN ELEMENT FOR IKLBOR: {}", elm);
  if (local_segments(elm).empty()) fail("ALMESH, UNEXPECTED ELEMENT FOR NELEB: {}", elm);
  // One layer lies between two planes, so a layered mesh with fewer planes would have no elements.
  if ((elm == prism || elm == cut_tetrahedron) && options.nplan < 2)
    fail({.fr = "{} : IL FAUT AU MOINS 2 PLANS", .en = "{} : MINIMUM OF 2 PLANES NEEDED"},
         elm == prism ? "CPIKLE2" : "CPIKLE3");

  const auto [mode, product] = options.storage;
  if (mode != StorageMode::by_element && mode != StorageMode::by_segment)
    fail({.fr = "ALMESH : STOCKAGE INCONNU :{I6}", .en = "ALMESH : UNKNOWN STORAGE:{I6}"}, mode);
  if (product != ProductOption::ordinary && product != ProductOption::frontal)
    fail({.fr = "ALMESH : PRODUIT MATRICE-VECTEUR INCONNU :{I6}", .en = "ALMESH: UNKNOWN MATRIX-VECTOR PRODUCT:{I6}"},
         product);
}

// Splits the flat list, which gives the points element by element, into rows. With ndp = 3, entry
// 7 of the list lands in element 2, column 1. The integer division leaves out an incomplete last
// element.
IntVector table_of_elements(const std::vector<int>& ikles, int ndp) {
  IntVector table = allvec<int>("IKLES", static_cast<int>(ikles.size()) / ndp, ndp);
  auto point = ikles.begin();
  for (int element = 0; element < table.size(); ++element)
    for (int k = 0; k < ndp; ++k) table(element, k) = *point++;
  return table;
}

/// The most points that share a tetrahedron with one point.
int mxptel31(const IntVector& ikles, int npoin) {
  // Holds each edge as (lower point, higher point), so that an edge met from several tetrahedra
  // gives equal pairs. Sorting brings these together, which std::unique needs to reduce them to
  // one.
  std::vector<std::pair<int, int>> edges;
  for (const auto [a, b] : four_point_segments)
    for (int element = 0; element < ikles.size(); ++element)
      edges.emplace_back(std::minmax(ikles(element, a), ikles(element, b)));
  std::ranges::sort(edges);
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  std::vector<int> around(npoin);
  int most = 0;
  // Each distinct edge adds one neighbour to both of its ends. An edge from a point to itself adds
  // none.
  for (const auto& [low, high] : edges)
    if (low != high) most = std::max({most, ++around[low], ++around[high]});
  return most;
}

// Finds the largest number of elements and of neighbouring points around a point. It works on the
// base, so the figures for a layered mesh are those of its triangles.
void mxptel(FeMesh& mesh, const IntVector& ikles, std::span<const int> ipobo) {
  std::vector<int> around(mesh.base.npoin);
  for (int k = 0; k < ikles.columns(); ++k)
    for (const int point : ikles.column(k)) ++around[point];
  for (int point = 0; point < mesh.base.npoin; ++point) {
    mesh.max_elem_around = std::max(mesh.max_elem_around, around[point]);
    // Around an inner point the triangles close up and there are as many neighbours as triangles,
    // say 6 and 6. At a boundary point the fan is open and has one more: 3 triangles touch 4
    // neighbours.
    mesh.mxptvs = std::max(mesh.mxptvs, around[point] + (ipobo[point] != 0 ? 1 : 0));
  }
  // The fan rule holds only for triangles, so the value it gave is replaced by a count over the
  // edges.
  if (mesh.elm == tetrahedron) mesh.mxptvs = mxptel31(ikles, mesh.base.npoin);
  say({.fr = "MXPTEL (IXOR) : NOMBRE MAXIMUM D'ELEMENTS VOISINS D'UN POINT : {I3}\n"
             "                NOMBRE MAXIMUM DE POINTS VOISINS D'UNPOINT : {I3}",
       .en = "MXPTEL (IXOR) : MAXIMUM NUMBER OF ELEMENTS AROUND A POINT: {I3}\n"
             "                MAXIMUM NUMBER OF POINTS AROUND A POINT: {I3}"},
      mesh.max_elem_around, mesh.mxptvs);
}

// Takes the counts of the whole mesh from the table of discretisations. `mesh.base`, `elm` and
// `richest` must be set before, and a later change to the base would not reach these counts.
void set_counters(FeMesh& mesh) {
  mesh.disc_table = fill_disc_table(mesh.base);
  const DiscTable& table = mesh.disc_table;
  mesh.npoin = ixor_nbpts(mesh.elm, table);
  mesh.nelem = ixor_nbpts(per_element(mesh.elm), table);
  mesh.npbound = ixor_nbpts(ielbor(mesh.elm, BoundaryKind::lateral), table);
  mesh.neleb = ixor_nbpts(ielbor(per_element(mesh.elm), BoundaryKind::lateral), table);
  mesh.nsegment = ixor_nbseg(mesh.elm, table);
}

/// A coordinate, with the values of the base repeated in every plane.
Vector coordinate_vector(std::string name, const std::vector<double>& values, const FeMesh& mesh) {
  // Plane p starts at p times the number of base points: with 100 points in the base, point 7 of
  // plane 2 is entry 207.
  Vector coordinate = allvec(std::move(name), mesh.elm, mesh.disc_table, 1, AllocStatus::fixed);
  for (int plane = 0; plane < mesh.nplan; ++plane)
    std::ranges::copy(values, coordinate.begin() + plane * mesh.base.npoin);
  return coordinate;
}

ParallelTables subdomain_tables(const std::vector<int>& knolg, const FeMesh& mesh) {
  ParallelTables tables;
  // Global numbers start at 0, hence the + 1. A subdomain without a list contributes 0, since the
  // maximum of an empty range is undefined.
  const int global_points = global_max(knolg.empty() ? 0 : std::ranges::max(knolg) + 1);
  tables.knogl.assign(global_points, no_point);
  // Extends the numbering of the base to all planes: with 1000 global points, base point 12
  // becomes 2012 in plane 2.
  for (int plane = 0; plane < mesh.nplan; ++plane)
    for (const int point : knolg) tables.knolg.push_back(point + plane * global_points);
  tables.ifapar.resize(mesh.base.nelem);
  tables.fac = allvec("FAC", mesh.richest, mesh.disc_table);
  return tables;
}

void set_connectivity(FeMesh& mesh, const IntVector& ikles) {
  // There is a column for each point of the richest discretisation. For triangles and tetrahedra
  // only the columns present in the file are filled here.
  mesh.ikle = allvec<int>("IKLE", per_element(mesh.elm), mesh.disc_table, ixor_nbpel(mesh.richest, mesh.disc_table),
                          AllocStatus::fixed);
  if (mesh.elm == prism) return cpikle2(mesh, ikles);
  if (mesh.elm == cut_tetrahedron) return cpikle3(mesh, ikles);
  for (int k = 0; k < ikles.columns(); ++k) std::ranges::copy(ikles.column(k), mesh.ikle.column(k).begin());
}

}  // namespace

FeMesh allocate_mesh(const FileConnectivity& connectivity, const FileCoordinates& coordinates,
                     const MeshOptions& options, int neleb) {
  check_options(options);
  const IntVector ikles = table_of_elements(connectivity.ikles, file_points_per_element(options.elm));

  FeMesh mesh;
  mesh.name = options.name;
  // The mesh itself is described by the linear element, while `richest` keeps what was asked for
  // and sizes the arrays that need more points.
  mesh.elm = linear_of(options.elm);
  mesh.richest = options.elm;
  mesh.storage = options.storage;
  mesh.spherical = options.spherical;
  mesh.finite_volumes = options.finite_volumes;
  // `is_layered` is asked only after `elm` is set; for other meshes the number of planes in the
  // options is ignored.
  mesh.nplan = mesh.is_layered() ? options.nplan : 1;
  // Closed outlines have as many segments as points, so `nsegbound` starts equal to `npbound`.
  mesh.base = {.npoin = static_cast<int>(coordinates.x.size()),
               .npbound = connectivity.npbound,
               .nelem = ikles.size(),
               .nsegbound = connectivity.npbound,
               .nplan = mesh.nplan,
               .neleb = neleb};
  mxptel(mesh, ikles, connectivity.ipobo);
  // Interfaces cut the outline of a subdomain open, so the equality of points and segments no
  // longer holds and the segments are counted. This must precede `set_counters`, which reads the
  // result.
  if (several_processors()) mesh.base.nsegbound = segbor(ikles, mesh.base.npoin);
  set_counters(mesh);

  const DiscTable& table = mesh.disc_table;
  mesh.x = coordinate_vector("X", coordinates.x, mesh);
  mesh.y = coordinate_vector("Y", coordinates.y, mesh);
  if (dimens(mesh.elm) == 3) mesh.z = coordinate_vector("Z", coordinates.z, mesh);
  if (several_processors()) mesh.parallel = subdomain_tables(coordinates.knolg, mesh);
  set_connectivity(mesh, ikles);
  mesh.boundary.nbor = allvec<int>("NBOR", ielbor(mesh.richest, BoundaryKind::lateral), table, 1, AllocStatus::fixed);
  mesh.work.w = allvec("W", per_element(mesh.elm), table, ixor_nbpel(mesh.richest, table));
  mesh.work.t = allvec("T", mesh.richest, table);

  say({.fr = "MAILLAGE : {A6} ALLOUE", .en = "MESH: {A6} ALLOCATED"}, mesh.name);
  return mesh;
}

FeMesh almesh(MorevanReader& reader, const MeshOptions& options, CoordinateOptions coordinates) {
  const MorevanHeader header = readgeo1(reader);
  // Checked before the connectivity is used, because the flat list would otherwise be split at the
  // wrong places.
  if (const int expected = file_points_per_element(options.elm); header.ndp != expected)
    fail({.fr = "ALMESH : LES ELEMENTS DU FICHIER {} ONT {} POINTS AU LIEU DE {}",
          .en = "ALMESH: THE ELEMENTS OF THE FILE {} HAVE {} POINTS INSTEAD OF {}"},
         reader.file().name(), header.ndp, expected);
  const FileConnectivity connectivity = read_connectivity(reader);
  coordinates.with_z = options.elm == tetrahedron;
  // For tetrahedra the plane count of the header is taken as the number of boundary triangles. It
  // is held between 0 and four faces per element, so 10 elements allow at most 40.
  const int neleb = options.elm == tetrahedron ? std::clamp(header.nplan, 0, 4 * header.nelem) : 0;
  return allocate_mesh(connectivity, readgeo3(reader, coordinates), options, neleb);
}

}  // namespace quirval
