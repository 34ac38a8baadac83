// A triangle mesh laid out for walking from element to element.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "library/advection/characteristics/foot.h"
#include "library/advection/characteristics/tracing.h"
#include "library/mesh/mesh.h"

namespace quirval {

using Vertices = std::array<int, 3>;

/// All that a trace reads of one triangle. Side k joins the vertices k and k + 1.
struct Cell {
  std::array<double, 3> x{};
  std::array<double, 3> y{};
  double surdet = 0.0;  ///< 1 / (twice the area)
  Vertices vertices{};
  std::array<int, 3> neighbours{};  ///< an element, or the kind of the side

  /// The sub-triangle that (px, py) forms with each side, doubled; negative beyond that side.
  Barycentric doubled_areas(double px, double py) const {
    return {(x[2] - x[1]) * (py - y[1]) - (y[2] - y[1]) * (px - x[1]),
            (x[0] - x[2]) * (py - y[2]) - (y[0] - y[2]) * (px - x[2]),
            (x[1] - x[0]) * (py - y[0]) - (y[1] - y[0]) * (px - x[0])};
  }

  Barycentric barycentric(double px, double py) const {
    const Barycentric areas = doubled_areas(px, py);
    return {areas[0] * surdet, areas[1] * surdet, areas[2] * surdet};
  }

  Coordinates position(const Barycentric& shp) const {
    return {shp[0] * x[0] + shp[1] * x[1] + shp[2] * x[2], shp[0] * y[0] + shp[1] * y[1] + shp[2] * y[2]};
  }
};

/// A linear field in a triangle; `offset` is where the plane starts in the field.
inline double linear_value(std::span<const double> field, const Vertices& vertices, const Barycentric& shp,
                           std::size_t offset = 0) {
  return shp[0] * field[offset + vertices[0]] + shp[1] * field[offset + vertices[1]] +
         shp[2] * field[offset + vertices[2]];
}

class TracingMesh {
 public:
  /// Copies the geometry and the neighbours, so `mesh` must be complete. It must outlive this object.
  explicit TracingMesh(const FeMesh& mesh);

  const FeMesh& fe_mesh() const { return *mesh_; }
  int npoin() const { return npoin_; }
  int nelem() const { return static_cast<int>(cells_.size()); }

  const Cell& cell(int element) const { return cells_[element]; }
  /// The cell's vertices, which interpolation reads; they are not stored twice, to keep the memory of a step down.
  const Vertices& vertices(int element) const { return cells_[element].vertices; }
  int bubble_point(int element) const { return npoin_ + element; }
  /// The points in the middle of the three sides, if the mesh is quadratic.
  const Vertices& middles(int element) const { return middles_[element]; }

  /// Where a plane of a frequency starts in a field on prisms.
  std::size_t plane_offset(const PrismGrid& grid, int plane, int frequency = 0) const {
    return (static_cast<std::size_t>(frequency) * grid.nplan + plane) * npoin_;
  }

  /// The position that a place stands for; with a grid, also along its third axis.
  Coordinates position(const Foot& foot) const { return cell(foot.elt).position(foot.shp); }
  Coordinates position(const Foot& foot, const PrismGrid& grid) const;

 private:
  const FeMesh* mesh_;
  int npoin_;
  std::vector<Cell> cells_;
  std::vector<Vertices> middles_;
};

}  // namespace quirval
