// Preconditioning on a layered mesh by the couplings along its verticals alone.
#pragma once

#include <span>
#include <vector>

#include "library/objects/matrix.h"

namespace quirval {

struct FeMesh;

/// One tridiagonal system for each vertical. The point above p is p + `plane_points`.
struct VerticalSystems {
  int plane_points = 0;
  Vector below;  ///< the coupling of each point with the one under it
  Vector diagonal;
  Vector above;

  std::vector<double> pivots;   ///< of `trid3d`, for the plane in hand
  std::vector<double> factors;  ///< of `trid3d`, for each point
};

/// Take the systems from a matrix stored by element, or by segment.
void preverebe(VerticalSystems& systems, const Matrix& a, const FeMesh& mesh);
void preverseg(VerticalSystems& systems, const Matrix& a, const FeMesh& mesh);

/// Solves all the systems, side by side, for the right-hand side `y`, which may be `x`. A tiny pivot stops the run.
void trid3d(VerticalSystems& systems, std::span<double> x, std::span<const double> y);

}  // namespace quirval
