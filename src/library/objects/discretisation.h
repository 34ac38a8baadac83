// Discretisation codes, and the table that says how many points and segments each has on a mesh.
#pragma once

#include <array>

namespace quirval {

/// A set of values on a mesh. The tens give the shape and the units the interpolation; units 0 is one value per
/// element.
enum class Discretisation {
  none = -1000,  ///< a vector whose size was given as a number
  per_boundary_segment = 0,
  boundary_linear = 1,
  boundary_quadratic = 2,
  per_triangle = 10,
  linear = 11,
  quasi_bubble = 12,  ///< the vertices and the centre
  quadratic = 13,     ///< the vertices and the middles of the sides 1-2, 2-3, 3-1
  six_point_triangle = 14,
  per_quadrilateral = 20,
  quadrilateral = 21,
  per_tetrahedron = 30,
  tetrahedron = 31,
  per_prism = 40,
  prism = 41,
  per_cut_tetrahedron = 50,
  cut_tetrahedron = 51,  ///< tetrahedra cut from prisms
  per_lateral_triangle = 60,
  lateral_triangle = 61,
  per_lateral_quadrilateral = 70,
  lateral_quadrilateral = 71,
  per_boundary_triangle = 80,
  boundary_triangle = 81,
};

constexpr int code_of(Discretisation elm) { return static_cast<int>(elm); }

/// The members of the same family with one value per element, and with linear interpolation.
constexpr Discretisation per_element(Discretisation elm) { return Discretisation{code_of(elm) / 10 * 10}; }
constexpr Discretisation linear_of(Discretisation elm) { return Discretisation{code_of(elm) / 10 * 10 + 1}; }

/// Space dimension: 1, 2 or 3.
int dimens(Discretisation elm);

/// Which boundary of a layered mesh is meant. Other meshes have only one.
enum class BoundaryKind { horizontal = 1, lateral = 2 };

/// The discretisation of the boundary of `elm`.
Discretisation ielbor(Discretisation elm, BoundaryKind kind = BoundaryKind::horizontal);

/// The counts from which a `DiscTable` follows. For a layered mesh they are those of its base triangles.
struct MeshCounts {
  int npoin = 0;      ///< points
  int npbound = 0;    ///< boundary points
  int nelem = 0;      ///< elements
  int nsegbound = 0;  ///< boundary segments
  int nplan = 1;      ///< planes
  int neleb = 0;      ///< boundary triangles of a tetrahedral mesh
};

/// The sizes of every discretisation on one mesh. A size that has no meaning there is 0.
class DiscTable {
 public:
  struct Row {
    int points = 0;
    int segments = 0;
    int points_per_element = 0;
    int faces_per_element = 0;
    int segments_per_element = 0;
  };

  friend DiscTable fill_disc_table(const MeshCounts& counts);

  /// The row of `elm`. An invalid code stops the run in the name of `query`.
  const Row& row(Discretisation elm, const char* query) const;

 private:
  std::array<Row, 82> rows_{};
};

DiscTable fill_disc_table(const MeshCounts& counts);

int ixor_nbpts(Discretisation elm, const DiscTable& table);    ///< points
int ixor_nbmpts(Discretisation elm, const DiscTable& table);   ///< room for points: meshes never grow, so the same
int ixor_nbseg(Discretisation elm, const DiscTable& table);    ///< segments
int ixor_nbpel(Discretisation elm, const DiscTable& table);    ///< points per element
int ixor_nbfel(Discretisation elm, const DiscTable& table);    ///< faces per element
int ixor_nbsegel(Discretisation elm, const DiscTable& table);  ///< segments per element

}  // namespace quirval
