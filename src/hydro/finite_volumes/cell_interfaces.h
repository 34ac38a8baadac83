// The faces of the finite-volume cells, as the flux loops read them.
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

/// The faces are read from the tables of the segments and of the dual cells, each a column that the flux loops run
/// down in order, rather than copied.
struct CellInterfaces {
  /// The mesh must have its dual cells. It and the areas must outlive this object.
  CellInterfaces(const FeMesh& complete_mesh, const Vector& cell_areas);

  int face_count() const { return mesh.nsegment; }
  /// The face that crosses segment `s`.
  Interface face(int s) const { return {{left_[s], right_[s]}, {nx_[s], ny_[s]}, shared(s, length_[s])}; }
  /// Of the triangle between end `end` of segment `s` and its face, m².
  double end_area(int s, int end) const { return shared(s, (end == 0 ? left_area_ : right_area_)[s]); }

  /// What `face` and `end_area` read, for the loops that keep it at hand. `share` is null unless a face is shared with
  /// another subdomain; then it holds the share of each.
  struct Columns {
    const int *left, *right;
    const double *nx, *ny, *length, *left_area, *right_area, *share;
  };
  Columns columns() const {
    return {left_, right_, nx_, ny_, length_, left_area_, right_area_, share_.empty() ? nullptr : share_.data()};
  }

  const FeMesh& mesh;
  const Vector& area;                  ///< [point]: of its cell, m²
  const Vector& dthaut;                ///< [point]: the length that bounds its time step, m
  std::vector<BoundaryFace> boundary;  ///< [boundary point]

 private:
  double shared(int s, double value) const { return share_.empty() ? value : share_[s] * value; }

  const int *left_ = nullptr, *right_ = nullptr;
  const double *nx_ = nullptr, *ny_ = nullptr, *length_ = nullptr, *left_area_ = nullptr, *right_area_ = nullptr;
  std::vector<double> share_;  ///< [segment]: 0.5 on a face that two subdomains share, else 1; empty if none is
};

}  // namespace quirval::hydro
