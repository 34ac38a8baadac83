// Complete meshes built in memory, through the same set-up as those of a run, and without a word in the listing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "library/mesh/boundary_type.h"
#include "library/mesh/mesh.h"

namespace quirval::test {

/// Numbers that look random, in the same sequence on every platform.
class Scrambler {
 public:
  /// From 0 up to, but without, 1.
  double fraction() {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(state_ >> 11) * 0x1p-53;
  }
  int below(int count) { return static_cast<int>(fraction() * count); }

  template <class T>
  void shuffle(std::vector<T>& values) {
    for (int k = static_cast<int>(values.size()); k > 1; --k) std::swap(values[k - 1], values[below(k)]);
  }

 private:
  std::uint64_t state_ = 20240229;
};

/// Points and counter-clockwise triangles, numbered from 0.
struct Triangulation {
  std::vector<double> x = {}, y = {};
  std::vector<std::array<int, 3>> triangles = {};
};

/// The cells from (i, j) on, `nx` by `ny` of them.
struct CellBlock {
  int i = 0, j = 0, nx = 0, ny = 0;
};

/// `nx` by `ny` cells, each cut in two. Unless shuffled, the points go row by row from the south-west corner.
struct Rectangle {
  int nx = 4, ny = 3;
  double dx = 1.0, dy = 1.0;             ///< sides of a cell, m
  double x0 = 0.0, y0 = 0.0;             ///< the south-west corner
  double jitter = 0.0;                   ///< inner points move by at most this share of a cell
  bool shuffle = false;                  ///< points, triangles and first vertices in a scrambled but fixed order
  std::optional<CellBlock> island = {};  ///< cells left out
  bool alternate = false;                ///< the diagonals alternate; otherwise all run from south-west to north-east
  bool random_diagonals = false;         ///< each cell's diagonal drawn at random, as a mesher leaves them
};

/// 10 × 6 unit cells, jittered and shuffled, around an island from (4, 2) to (6, 4): area 56, boundary length 40.
inline constexpr Rectangle island_basin{
    .nx = 10, .ny = 6, .jitter = 0.15, .shuffle = true, .island = CellBlock{4, 2, 2, 2}};

Triangulation triangulate(const Rectangle& rectangle);

/// The boundary points: the outer contour counter-clockwise, then each island clockwise, each from its south-west.
std::vector<int> boundary_points(const Triangulation& triangulation);

struct MeshRecipe {
  Discretisation elm = Discretisation::linear;  ///< also quasi_bubble, quadratic, prism or cut_tetrahedron
  int nplan = 1;                                ///< at least 2 for a layered mesh
  MatrixStorage storage = {};                   ///< the frontal product renumbers the points as it needs them
  bool finite_volumes = false;
  std::optional<double> origin_latitude = {};  ///< degrees; makes the mesh spherical
  /// The depth type of the boundary point at (x, y). Without it all are walls.
  std::function<BoundaryType(double x, double y)> boundary_type = {};
  /// The z of a layered mesh. Without it, plane p lies at z = p.
  std::function<double(double x, double y, int plane)> elevation = {};
};

FeMesh make_mesh(const Triangulation& triangulation, const MeshRecipe& recipe = {});
FeMesh rectangle_mesh(const Rectangle& rectangle = {}, const MeshRecipe& recipe = {});

/// The values of a function at the points of `elm` (centres and middles of sides included), or at the element centres
/// for one value per element. The vector has room for the mesh's richest discretisation.
Vector sample(const FeMesh& mesh, Discretisation elm, const std::function<double(double x, double y)>& function);

}  // namespace quirval::test
