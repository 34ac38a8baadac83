// The faces of the finite-volume cells, laid out for the flux loops.
#pragma once

#include <array>
#include <vector>

#include "library/mesh/mesh.h"

namespace quirval::hydro {

struct PlaneVector {
  double x = 0.0, y = 0.0;

  double dot(const PlaneVector& other) const { return x * other.x + y * other.y; }
};

/// One value for each end of a segment, the left one first.
using EndValues = std::array<double, 2>;

/// The face that crosses a segment. A face that two subdomains share has half its length and areas in each.
struct Interface {
  std::array<int, 2> node = {};  ///< left and right
  PlaneVector normal = {};       ///< unit, from left to right
  double length = 0.0;           ///< m
};

/// The part of the boundary that closes the cell of a boundary point.
struct BoundaryFace {
  int node = 0;
  PlaneVector normal = {};  ///< unit, outward
  double length = 0.0;      ///< m
};

struct CellInterfaces {
  /// The mesh must have its dual cells. It and the areas must outlive this object.
  CellInterfaces(const FeMesh& complete_mesh, const Vector& cell_areas);

  const FeMesh& mesh;
  const Vector& area;                  ///< [point]: of its cell, m²
  const Vector& dthaut;                ///< [point]: the length that bounds its time step, m
  std::vector<Interface> faces;        ///< [segment]
  std::vector<EndValues> end_areas;    ///< [segment]: of the triangle between each end and the face, m²
  std::vector<BoundaryFace> boundary;  ///< [boundary point]
};

}  // namespace quirval::hydro
