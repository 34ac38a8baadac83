// Second order in space: gradients, and the limited increments from each node to the middles of its faces.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/finite_volumes/lanes.h"
#include "library/mesh/dual_cells.h"

namespace quirval::hydro {

/// One increment, as the gradient of the node and as that of a triangle give it.
struct Slope {
  double nodal = 0.0, element = 0.0;
};

enum class SlopeLimiter { minmod = 1, van_albada = 2 };

/// Compares the triangle's increment with the one on the far side of the node, (1 + β) nodal − β element.
inline double slope_limiter(SlopeLimiter limiter, double beta, const Slope& slope) {
  const double near = slope.element, far = (1.0 + beta) * slope.nodal - beta * near;
  if (limiter == SlopeLimiter::minmod) return std::clamp(far, std::min(near, 0.0), std::max(near, 0.0));
  const double far_weight = far * far + 1e-12, near_weight = near * near + 1e-12;
  // Worked out whatever the signs, so that a loop of them needs no branch.
  const double blend = (near * far_weight + slope.nodal * near_weight) / (far_weight + near_weight);
  return far * near < 0.0 ? 0.0 : blend;
}

/// The limiter of the bottom and of the free surface.
inline double limit_level(const Slope& slope) { return slope_limiter(SlopeLimiter::minmod, 1.0, slope); }
/// The limiter of what the water carries: velocities and tracers.
inline double limit_carried(const Slope& slope) { return slope_limiter(SlopeLimiter::van_albada, 0.3333, slope); }

/// The gradient of a field on each triangle, and its mean by area around each node. The tables take their room at the
/// first computation that fills them: a first-order step without diffusion needs none.
class FieldGradients {
 public:
  explicit FieldGradients(const CellInterfaces& interfaces);

  void compute(std::span<const double> values);
  /// The gradients of the nodes alone, without the room of those of the triangles.
  void compute_at_nodes(std::span<const double> values);
  /// The gradients of the triangles alone, which are all that the diffusion reads.
  void compute_in_triangles(std::span<const double> values);

  /// The rise from `end` to the middle of the segment, by the gradient at the node and by that of the later triangle of
  /// the segment, which limits it. The middle of the segment, not that of the interface between the two centroids: on
  /// the cells of the linear elements only it makes the fluxes exact for linear data. Elsewhere the second order falls
  /// to first.
  Slope slope(int segment, int end) const {
    return slope_with(segment, end, element_[interfaces_.mesh.cells->jmi[segment]]);
  }
  /// The same after `compute_at_nodes(values)`, which keeps no gradient of the triangles: that of the later triangle
  /// is worked out again from `values`.
  Slope slope(int segment, int end, std::span<const double> values) const {
    return slope_with(segment, end, triangle_gradient(interfaces_.mesh.cells->jmi[segment], values));
  }

  /// Adds the weak form of div(`diffusivity` h grad f) over this subdomain, with the mean depth of each triangle.
  /// Either computation serves.
  void add_diffusion(std::span<double> balance, std::span<const double> h, double diffusivity) const;

 private:
  PlaneVector triangle_gradient(int e, std::span<const double> values) const;
  template <bool keep_triangles>
  void compute_gradients(std::span<const double> values);
  Slope slope_with(int segment, int end, const PlaneVector& element) const {
    const FeMesh& mesh = interfaces_.mesh;
    const std::array<int, 2> nodes = interfaces_.face(segment).node;
    const int node = nodes[end], other = nodes[1 - end];
    const PlaneVector offset{0.5 * (mesh.x[other] - mesh.x[node]), 0.5 * (mesh.y[other] - mesh.y[node])};  // m
    return {offset.dot({nodal_x_[node], nodal_y_[node]}), offset.dot(element)};
  }

  const CellInterfaces& interfaces_;
  std::vector<PlaneVector> element_;
  std::vector<double> nodal_x_, nodal_y_;
};

/// The gradients of the free surface and of the two velocities of the cells, from one pass over the triangles. Those
/// of the nodes are kept.
class FlowGradients {
 public:
  /// With `wide`, which needs a processor that `has_wide_lanes`, the sweep over the triangles is built for its wide
  /// registers, to the same bits.
  explicit FlowGradients(const CellInterfaces& interfaces, bool wide = has_wide_lanes());

  /// With `nodal`, keeps the nodal gradients of all three, but for dry nodes, whose triangles may be left out. With a
  /// `viscosity`, m²/s, adds the weak form of div(ν h grad u) to `x_momentum` and that of v to `y_momentum`, with the
  /// mean depth of each triangle.
  /// `still`, if given, marks with 1 the cells whose water is at rest, as `fill_cell_states_at_rest` does; it is left
  /// marking those where the nodal gradients of the velocities are at rest too (zeros of either sign), that of the
  /// surface finite, as `at_rest` tells.
  /// `settled`, if given, marks with 1 the cells whose state has the bits it had in the last call, as
  /// `fill_cell_states_at_rest` tells: after a sweep that marked the nodes it reached, a triangle whose nodes are all
  /// settled and were not reached added nothing then and adds nothing now, and is passed over. The marks are spent.
  void compute(std::span<const CellState> cells, bool nodal, double viscosity, std::span<double> x_momentum,
               std::span<double> y_momentum, std::span<std::uint8_t> still = {}, std::span<std::uint8_t> settled = {});

  /// Whether the next `compute` passes over the triangles that `settled` allows.
  bool passes_over_settled() const {
    return !interfaces_.mesh.parallel && marked_ && swept_ <= interfaces_.mesh.nelem / 2;
  }

  /// Only the weak form of the viscous terms of `compute`, which needs none of the nodal gradients. With `moving`,
  /// which marks the cells whose water has a velocity, the triangles at rest are known without reading their cells.
  void add_viscous_terms(std::span<const CellState> cells, double viscosity, std::span<double> x_momentum,
                         std::span<double> y_momentum, std::span<const std::uint8_t> moving = {});
  /// Makes the table of the triangles of each node, by which `add_viscous_terms` finds those around the few nodes
  /// whose water moves; else the first call that needs it makes it.
  void make_node_triangles();

  /// The gradients of a node, side by side, as the face loops read them.
  struct Nodal {
    PlaneVector surface, u, v;
  };
  std::span<const Nodal> nodal() const { return nodal_; }
  /// Whether a triangle added to the sums of a node in the last sweep. Not a byte, whose stores the compiler would
  /// take to change any value.
  struct Reached {
    bool yes = false;
  };
  /// [point], after a sweep that marked the nodes it reached, else empty. Every triangle of a node not reached was dry
  /// or level, so that across each of its faces the surface is level or both cells are dry.
  std::span<const Reached> reached() const {
    return marked_ ? std::span<const Reached>(reached_) : std::span<const Reached>();
  }
  /// Whether the water of `cell` and the gradients `nodal` of its velocities are at rest: zeros of either sign, and
  /// nothing else, have no bits but the sign's. That of the surface need only be finite: across a level surface the
  /// limiter gives a zero whatever it.
  static bool at_rest(const CellState& cell, const Nodal& nodal) {
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    return ((bits(cell.u) | bits(cell.v)) << 1) == 0 && still_gradients(nodal);
  }
  /// The part of `at_rest` that the gradients decide.
  static bool still_gradients(const Nodal& nodal) {
    const auto bits = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    constexpr double largest = std::numeric_limits<double>::max();
    return ((bits(nodal.u.x) | bits(nodal.u.y) | bits(nodal.v.x) | bits(nodal.v.y)) << 1) == 0 &&
           std::abs(nodal.surface.x) <= largest && std::abs(nodal.surface.y) <= largest;
  }

 private:
  /// With `marking`, the nodes that a triangle reaches are marked in `reached_`. With `in_place`, each node's sums
  /// start at its first triangle and are scaled to its mean at its last, as `touches_` marks them, without a pass over
  /// the nodes before or after.
  template <bool nodal, bool marking = false, bool in_place = false>
  void sweep(std::span<const CellState> cells, double viscosity, std::span<double> x_momentum,
             std::span<double> y_momentum, std::span<const std::uint8_t> moving = {},
             std::span<std::uint8_t> still = {});
  /// The same, built for a processor that `has_wide_lanes`, to the same bits.
  template <bool nodal, bool marking = false, bool in_place = false>
  void sweep_wide(std::span<const CellState> cells, double viscosity, std::span<double> x_momentum,
                  std::span<double> y_momentum, std::span<const std::uint8_t> moving = {},
                  std::span<std::uint8_t> still = {});
  /// `sweep` or `sweep_wide`, as the processor allows.
  template <bool nodal, bool marking = false, bool in_place = false>
  void sweep_as_built(std::span<const CellState> cells, double viscosity, std::span<double> x_momentum,
                      std::span<double> y_momentum, std::span<const std::uint8_t> moving = {},
                      std::span<std::uint8_t> still = {}) {
    if (wide_lanes_)
      sweep_wide<nodal, marking, in_place>(cells, viscosity, x_momentum, y_momentum, moving, still);
    else
      sweep<nodal, marking, in_place>(cells, viscosity, x_momentum, y_momentum, moving, still);
  }
  void complete_nodal_sums();
  /// About how many triangles would add to the sums of a sweep over `cells`, from one in 64 of them.
  int sampled_sweep(std::span<const CellState> cells) const;
  /// Makes `touches_`, or leaves it empty where a node lies in no triangle.
  void make_touches();
  /// Lists in order the triangles with a node that `moving` marks, if there are few of them.
  void list_moving_triangles(std::span<const std::uint8_t> moving);
  /// The first triangle from `e` on with a node that `moves` marks, or the count of triangles if none has.
  int next_moving_triangle(const std::array<const int*, 3>& corner, const std::uint8_t* moves, int e);

  /// The triangles of each node: those of node i from `node_triangles_start_`[i] on.
  std::vector<int> node_triangles_start_, node_triangles_;
  std::vector<int> moving_triangles_;  ///< in order, when `listed_`
  bool listed_ = false;
  std::size_t next_listed_ = 0;  ///< the first of `moving_triangles_` not yet passed

  const CellInterfaces& interfaces_;
  bool wide_lanes_;
  std::vector<Nodal> nodal_;
  std::vector<Reached> reached_;  ///< [point], none marked unless `marked_`
  /// [triangle]: bit k if the triangle is the first of its corner k, bit 3 + k if it is its last
  std::vector<std::uint8_t> touches_;
  bool touches_made_ = false;
  /// Whether the last sweep marked the nodes it reached, which it does only where few triangles added to the sums of
  /// the sweep before, or of a sample before the first: where most do, every node is cleared and scaled instead,
  /// without marks.
  bool marked_ = false;
  /// triangles that added to the sums in the last sweep; the largest int before the first
  int swept_ = std::numeric_limits<int>::max();
};

/// Makes a reconstruction conservative. Its tables take their room at the first balance.
class IncrementBalancer {
 public:
  explicit IncrementBalancer(const CellInterfaces& interfaces);

  /// Scales down the positive or the negative increments of each node until they cancel. Their weights are the areas
  /// towards the faces, times `depths` if there are any.
  void balance_increments(std::span<EndValues> increments, std::span<const EndValues> depths = {});

 private:
  const CellInterfaces& interfaces_;
  std::vector<double> positive_, negative_;
};

/// The limited, balanced increments of the bottom.
std::vector<EndValues> gradz(const Vector& zf, const CellInterfaces& interfaces);

/// Whether a face is far enough under water for the second order. `dsz` holds the increments of its bottom.
inline bool deep_enough(const Interface& face, std::span<const double> h, const Vector& zf, const EndValues& dsz) {
  const auto [left, right] = face.node;
  return zf[left] < zf[right] + h[right] && zf[right] < zf[left] + h[left] &&
         std::min(h[left], h[right]) > 2.0 * std::max(std::abs(dsz[0]), std::abs(dsz[1]));
}

}  // namespace quirval::hydro
