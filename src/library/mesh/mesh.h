// The mesh record. `almesh` allocates it, `leclim` numbers its boundary and `inixor` completes it.
#pragma once

#include <optional>
#include <string>

#include "library/mesh/optional_tables.h"
#include "library/mesh/sides.h"
#include "library/objects/matrix.h"
#include "library/objects/vector.h"

namespace quirval {

/// The boundary, in its own numbering, with the domain on its left. Boundary segment k runs from boundary point k to
/// `next(k)`.
///
/// A layered mesh has its lateral boundary here: point k of plane p is p·B + k, with B = `base.npbound`. Over segment k
/// in layer l stand the quadrilateral l·B + k, or the triangles 2l·B + k and (2l + 1)·B + k. Only meshes of triangles
/// have the lengths and normals.
struct MeshBoundary {
  IntVector nbor;    ///< [k]: mesh point of boundary point k; if quadratic, the middle of segment k is at `npbound` + k
  IntVector kp1bor;  ///< (k, 0): the next boundary point; (k, 1): the previous one. For the base of a layered mesh
  IntVector nelbor;  ///< [b]: the element that holds boundary element b, or `no_element`
  IntVector nulone;  ///< (b, j): local number, in that element, of point j of b; (b, 0) is also a triangle's side
  IntVector iklbor;  ///< (b, j): boundary number of point j of b; a quadratic segment has its middle last

  Vector lgseg;           ///< [k]: length of segment k, m
  Vector disbor;          ///< [k]: height of the triangle over segment k, m
  Vector xsgbor, ysgbor;  ///< (k, SegmentNormal): outward normals of the two segments that meet at k
  Vector xnebor, ynebor;  ///< (k, PointNormal): outward normal at point k

  int next(int k) const { return kp1bor(k, 0); }
  int previous(int k) const { return kp1bor(k, 1); }
};

/// The columns of `xsgbor` and `ysgbor`. A scaled normal is as long as its segment.
struct SegmentNormal {
  static constexpr int starting = 0, ending = 1, starting_scaled = 2, ending_scaled = 3;
};

/// The columns of `xnebor` and `ynebor`. The scaled normal is half the sum of the two scaled segment normals.
struct PointNormal {
  static constexpr int unit = 0, scaled = 1;
};

/// The pairs of points that a matrix couples. The boundary segments come first, in boundary order; the other sides run
/// from their lower point number to the higher; the segments of the richer triangles follow the `nsegment` sides.
struct MeshSegments {
  IntVector gloseg;         ///< (segment, 0 or 1): its first and its second point
  IntVector eltseg;         ///< (element, j): the segment of the local pair j of `local_segments`
  OrientationTable oriseg;  ///< (element, j): whether that pair runs as the segment does
};

/// Scratch of the element and matrix routines. It holds nothing from one call of theirs to the next.
struct MeshWork {
  Vector w;                    ///< (element, k): one value for each point of each element of `richest`
  Vector t;                    ///< one value for each point of `richest`
  std::optional<Matrix> m;     ///< see `FeMesh::m`
  std::optional<Matrix> mseg;  ///< see `FeMesh::mseg`
};

/// Triangles, tetrahedra, or layers of prisms or tetrahedra over triangles. Triangles are counter-clockwise.
///
/// The centre of triangle e is point `npoin` + e; the middle of side s is point `npoin` + s. With P and E the points
/// and triangles of the base, point i of plane p is p·P + i, the prism over triangle e in layer l is l·E + e, and its
/// tetrahedron t is (3l + t)·E + e.
struct FeMesh {
  std::string name;
  Discretisation elm = Discretisation::linear;      ///< of the coordinates: linear, prism or a tetrahedron
  Discretisation richest = Discretisation::linear;  ///< the richest discretisation that the tables serve
  MatrixStorage storage;                            ///< the module's choice for its matrices
  bool spherical = false;                           ///< `x` and `y` are Mercator coordinates
  bool finite_volumes = false;                      ///< `inixor` builds the dual cells

  int npoin = 0;            ///< points of `elm`, in all planes
  int nelem = 0;            ///< elements, in all layers
  int npbound = 0;          ///< boundary points of `elm`, in all planes
  int neleb = 0;            ///< boundary elements: segments, or lateral faces
  int nsegment = 0;         ///< segments of `elm`
  int nplan = 1;            ///< planes
  int mxptvs = 0;           ///< most points around a point of the base
  int max_elem_around = 0;  ///< most elements around a point of the base
  int veclength = 1;        ///< elements in a chunk; no result depends on it
  MeshCounts base;          ///< the counts of the geometry file: for a layered mesh, those of one plane
  DiscTable disc_table;     ///< the sizes of every discretisation on this mesh

  Vector x, y;            ///< [point]: coordinates of the points of `elm`, m
  Vector z;               ///< [point]: in three dimensions only; the caller fills it for a layered mesh
  Vector coslat, sinlat;  ///< [point]: cosine and sine of the latitude, if spherical; with room for `richest`

  IntVector ikle;    ///< (element, k): its points, the vertices first, with all the columns of `richest`
  IntVector ifabor;  ///< (element, side): the element across, or a side code. Prisms: sides 0 to 2 of layer 0 only
  IntVector eltcar;  ///< [point of `richest`]: one element that holds it, or `no_element`

  Vector xel, yel;  ///< (element, k): vertex k relative to vertex 0, m; if spherical, times the element's cos φ
  Vector surfac;    ///< [element]: area, m²; in three dimensions, the signed plan area of its first three points
  Vector surdet;    ///< [triangle]: 1 / (2 `surfac`); if spherical, of the unscaled coordinates instead

  MeshBoundary boundary;
  MeshSegments segments;
  std::optional<FrontalTables> frontal;    ///< for the frontal product only
  std::optional<DualCells> cells;          ///< for finite volumes only
  std::optional<ParallelTables> parallel;  ///< for a subdomain only

  mutable MeshWork work;

  bool is_layered() const { return elm == Discretisation::prism || elm == Discretisation::cut_tetrahedron; }

  /// Work matrices of `richest`, allocated on first use: `m` by element, `mseg` in the module's storage.
  Matrix& m() const;
  Matrix& mseg() const;
};

}  // namespace quirval
