/*
 * Builds, for each node, weights that turn field values on a stencil of nearby nodes into a value
 * and derivatives at that node. The constructor does the costly part once: it finds neighbours
 * through the triangles, grows the stencils and solves one dense system per node. Afterwards a
 * derivative is just a weighted sum. The weights depend on the coordinates alone, so they serve
 * for any field on the same mesh.
 */
#include "waves/propagation/free_mesh.h"

#include <algorithm>
#include <cmath>

#include "frame/numerics/dense_lu.h"

namespace quirval::waves {
namespace {

constexpr double rbf_exponent = 1.03;
constexpr double rbf_shape_factor = 8.0;

using NodeLists = std::vector<std::vector<int>>;

// The linear search keeps the order of insertion, on which the stencils depend.
void add_once(std::vector<int>& nodes, int node) {
  if (std::ranges::find(nodes, node) == nodes.end()) nodes.push_back(node);
}

/// The nodes that share a triangle with each node, in the order of the triangles.
NodeLists direct_neighbours(const FeMesh& mesh) {
  NodeLists rings(mesh.npoin);
  for (int element = 0; element < mesh.nelem; ++element)
    for (int k = 0; k < 3; ++k)
      for (int other = 0; other < 3; ++other)
        if (other != k) add_once(rings[mesh.ikle(element, k)], mesh.ikle(element, other));
  return rings;
}

// A breadth-first walk in which the stencil is its own queue. It is read by index because
// push_back may move its storage. The walk can stop within a ring: with rings of 6 and 12 nodes
// the stencil has 19, and 11 of the third ring fill it to 30.
std::vector<int> grow_stencil(const NodeLists& rings, int node) {
  std::vector<int> stencil{node};
  for (std::size_t next = 0; next < stencil.size(); ++next) {
    for (const int neighbour : rings[stencil[next]]) {
      add_once(stencil, neighbour);
      if (stencil.size() == FreeMesh::max_neighbours) return stencil;
    }
  }
  return stencil;
}

double nearest_distance(const FeMesh& mesh, int node, std::span<const int> ring) {
  // Also the result for a node without neighbours, and an upper bound for the others.
  double nearest = 1e6;
  for (const int other : ring)
    nearest = std::min(nearest, std::hypot(mesh.x[other] - mesh.x[node], mesh.y[other] - mesh.y[node]));
  return nearest;
}

/// φ = (x² + y² + c²)^β.
double multiquadric(double x, double y, double c) { return std::pow(x * x + y * y + c * c, rbf_exponent); }

Derivatives multiquadric_derivatives(double x, double y, double c) {
  const double s = x * x + y * y + c * c, value = multiquadric(x, y, c);
  // With s = x² + y² + c², the slope of s^β along x is 2β s^(β−1) x, that is first · x. Deriving
  // again gives first + second · x². At the centre s is c², so c must not be 0.
  const double first = 2.0 * rbf_exponent * value / s, second = 2.0 * (rbf_exponent - 1.0) * first / s;
  return {value, first * x, first * y, first + second * x * x, first + second * y * y};
}

/// The weights w of a derivative D solve Φ w = Dφ at the first node, Φ being symmetric. Its condition is about 1e12,
/// so the system is solved, which loses fewer digits than a product with the inverse.
std::vector<Derivatives> freemesh_weights(const FeMesh& mesh, std::span<const int> stencil, double c) {
  const int count = static_cast<int>(stencil.size());
  const auto x = [&](int a) { return mesh.x[stencil[a]]; };
  const auto y = [&](int a) { return mesh.y[stencil[a]]; };
  DenseMatrix phi(count);
  std::vector<Derivatives> weights(count);
  for (int b = 0; b < count; ++b) {
    for (int a = 0; a <= b; ++a) phi(a, b) = phi(b, a) = multiquadric(x(a) - x(b), y(a) - y(b), c);
    // The weights hold the right-hand sides until they are solved for. The differences run from
    // node b to the first node, where the derivatives are wanted; the other order would flip the
    // sign of dx and dy.
    weights[b] = multiquadric_derivatives(x(0) - x(b), y(0) - y(b), c);
  }
  const LuFactors factors = ludcmp(std::move(phi));
  std::vector<double> column(count);
  // One factorisation serves all five right-hand sides. The one for the value equals the first
  // column of the matrix, so its weights come out as 1 for the node itself and 0 for the rest, up
  // to rounding.
  for (const auto derivative :
       {&Derivatives::value, &Derivatives::dx, &Derivatives::dy, &Derivatives::dxx, &Derivatives::dyy}) {
    for (int b = 0; b < count; ++b) column[b] = weights[b].*derivative;
    lu_back_substitution(factors, column);
    for (int b = 0; b < count; ++b) weights[b].*derivative = column[b];
  }
  return weights;
}

}  // namespace

FreeMesh::FreeMesh(const FeMesh& mesh) {
  const NodeLists rings = direct_neighbours(mesh);
  for (int node = 0; node < mesh.npoin; ++node) {
    stencils_.push_back(grow_stencil(rings, node));
    // The shape parameter follows the local size of the mesh: a nearest neighbour at 10 m gives 80
    // m.
    const double shape = rbf_shape_factor * nearest_distance(mesh, node, rings[node]);
    weights_.push_back(freemesh_weights(mesh, stencils_.back(), shape));
  }
}

// Stencil and weights share the index a, so their order must stay the same. The field needs a
// value for every node of the mesh.
Derivatives FreeMesh::freemesh_deriv(std::span<const double> field, int node) const {
  Derivatives sum;
  for (std::size_t a = 0; a < stencils_[node].size(); ++a) {
    const Derivatives& weight = weights_[node][a];
    const double value = field[stencils_[node][a]];
    sum.value += weight.value * value;
    sum.dx += weight.dx * value;
    sum.dy += weight.dy * value;
    sum.dxx += weight.dxx * value;
    sum.dyy += weight.dyy * value;
  }
  return sum;
}

}  // namespace quirval::waves
