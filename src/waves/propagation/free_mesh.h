// Derivatives at the nodes from a fixed stencil of near nodes, by interpolation with multiquadrics.
#pragma once

#include <span>
#include <vector>

#include "library/mesh/mesh.h"

namespace quirval::waves {

/// A value and its derivatives; also the weights of one stencil node in each of them.
struct Derivatives {
  double value = 0.0;
  double dx = 0.0, dy = 0.0;
  double dxx = 0.0, dyy = 0.0;

  double laplacian() const { return dxx + dyy; }
};

class FreeMesh {
 public:
  static constexpr int max_neighbours = 30;

  /// FREEMESH: builds the stencils and their weights. The coordinates must be in metres.
  explicit FreeMesh(const FeMesh& mesh);

  /// The node itself, then ring after ring around it. It is short only in a piece of mesh that has no more nodes.
  std::span<const int> stencil(int node) const { return stencils_[node]; }

  Derivatives freemesh_deriv(std::span<const double> field, int node) const;

 private:
  std::vector<std::vector<int>> stencils_;
  std::vector<std::vector<Derivatives>> weights_;
};

}  // namespace quirval::waves
