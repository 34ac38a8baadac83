#include "hydro/finite_volumes/kinetic/reconstruction.h"

#include <algorithm>
#include <cstddef>

#include "hydro/finite_volumes/lanes.h"
#include "hydro/finite_volumes/normal_frame.h"
#include "library/mesh/interfaces.h"

namespace quirval::hydro {
namespace {

/// Into two adjacent values.
void store_lanes(double* values, Lanes both) { __builtin_memcpy(values, &both, sizeof both); }

/// The first node from `i` on, before `n`, whose flag `yes` is set, or `n`: where few are, eight at a time.
template <class Flag>
int next_reached(const Flag* flags, int i, int n) {
  static_assert(sizeof(Flag) == 1);
  for (std::uint64_t block = 0; i + 8 <= n; i += 8) {
    __builtin_memcpy(&block, flags + i, sizeof block);
    if (block != 0) break;
  }
  while (i < n && !flags[i].yes) ++i;
  return i;
}

}  // namespace

FieldGradients::FieldGradients(const CellInterfaces& interfaces) : interfaces_(interfaces) {}

PlaneVector FieldGradients::triangle_gradient(int e, std::span<const double> values) const {
  const FeMesh& mesh = interfaces_.mesh;
  const BasisGradients basis = basis_gradients(mesh, e);
  const double first = values[mesh.ikle(e, 0)];
  const double rise1 = values[mesh.ikle(e, 1)] - first, rise2 = values[mesh.ikle(e, 2)] - first;
  return {basis.x[1] * rise1 + basis.x[2] * rise2, basis.y[1] * rise1 + basis.y[2] * rise2};
}

void FieldGradients::compute_in_triangles(std::span<const double> values) {
  element_.resize(interfaces_.mesh.nelem);
  for (int e = 0; e < interfaces_.mesh.nelem; ++e) element_[e] = triangle_gradient(e, values);
}

void FieldGradients::compute(std::span<const double> values) { compute_gradients<true>(values); }

void FieldGradients::compute_at_nodes(std::span<const double> values) { compute_gradients<false>(values); }

template <bool keep_triangles>
void FieldGradients::compute_gradients(std::span<const double> values) {
  const FeMesh& mesh = interfaces_.mesh;
  if constexpr (keep_triangles) element_.resize(mesh.nelem);
  nodal_x_.assign(mesh.npoin, 0.0);
  nodal_y_.assign(mesh.npoin, 0.0);
  for (int e = 0; e < mesh.nelem; ++e) {
    const std::array nodes{mesh.ikle(e, 0), mesh.ikle(e, 1), mesh.ikle(e, 2)};
    const PlaneVector gradient = triangle_gradient(e, values);
    const double area = mesh.surfac[e];
    if constexpr (keep_triangles) element_[e] = gradient;
    for (const int node : nodes) {
      nodal_x_[node] += area * gradient.x;
      nodal_y_[node] += area * gradient.y;
    }
  }
  parcom_nodes({nodal_x_, nodal_y_}, InterfaceMode::sum, mesh);
  for (int i = 0; i < mesh.npoin; ++i) {
    const double scale = (1.0 / 3.0) / interfaces_.area[i];
    nodal_x_[i] *= scale;
    nodal_y_[i] *= scale;
  }
}

void FieldGradients::add_diffusion(std::span<double> balance, std::span<const double> h, double diffusivity) const {
  const FeMesh& mesh = interfaces_.mesh;
  for (int e = 0; e < mesh.nelem; ++e) {
    const BasisGradients basis = basis_gradients(mesh, e);
    const double depths = h[mesh.ikle(e, 0)] + h[mesh.ikle(e, 1)] + h[mesh.ikle(e, 2)];
    const double weight = diffusivity * (1.0 / 3.0) * mesh.surfac[e] * depths;
    for (int k = 0; k < 3; ++k) balance[mesh.ikle(e, k)] -= weight * element_[e].dot({basis.x[k], basis.y[k]});
  }
}

FlowGradients::FlowGradients(const CellInterfaces& interfaces, bool wide)
    : interfaces_(interfaces), wide_lanes_(wide) {}

/// The gradients of the velocities in each triangle with water, with `nodal` that of the surface too, their sums at the
/// nodes kept in `nodal_` and the viscous terms added; without it only the viscous terms, for which the surface is
/// not needed.
template <bool nodal, bool marking, bool in_place>
[[gnu::always_inline]] inline void FlowGradients::sweep(std::span<const CellState> cells, double viscosity,
                                                        std::span<double> x_momentum, std::span<double> y_momentum,
                                                        std::span<const std::uint8_t> moving,
                                                        std::span<std::uint8_t> still) {
  static_assert(nodal || !marking);
  static_assert(nodal || !in_place);
  static_assert(!(marking && in_place));
  const FeMesh& mesh = interfaces_.mesh;
  if constexpr (in_place) {
    // Every node lies in a triangle, which starts its sums: none is cleared beforehand.
    nodal_.resize(mesh.npoin);
    reached_.resize(mesh.npoin);
  } else if constexpr (nodal) {
    // On a whole mesh, the nodes that no triangle reached in the last sweep still hold +0: where it marked those that
    // one did, only they are cleared.
    if (std::ssize(nodal_) != mesh.npoin || mesh.parallel) {
      nodal_.assign(mesh.npoin, {});
      reached_.assign(mesh.npoin, {});
    } else if (!marked_) {
      nodal_.assign(mesh.npoin, {});
    } else {
      Nodal* sums = nodal_.data();
      Reached* reached = reached_.data();
      for (int i = next_reached(reached, 0, mesh.npoin); i < mesh.npoin; i = next_reached(reached, i + 1, mesh.npoin)) {
        sums[i] = {};
        reached[i].yes = false;
      }
    }
  }
  if constexpr (nodal) marked_ = marking;
  if (mesh.nelem == 0) return;
  // The columns that the loop reads, kept at hand.
  const std::array<const int*, 3> corner{&mesh.ikle(0, 0), &mesh.ikle(0, 1), &mesh.ikle(0, 2)};
  const double *x = mesh.x.data(), *y = mesh.y.data(), *surfac = mesh.surfac.data();
  Nodal* sums = nodal_.data();
  Reached* reached = reached_.data();
  int swept = 0;
  double *fx = x_momentum.data(), *fy = y_momentum.data();
  const auto velocities = [](const CellState& cell) { return load_lanes(&cell.u); };
  static_assert(offsetof(CellState, v) == offsetof(CellState, u) + sizeof(double));
  static_assert(offsetof(PlaneVector, y) == offsetof(PlaneVector, x) + sizeof(double));
  const auto add_lanes = [](double* sum, Lanes amount) { store_lanes(sum, load_lanes(sum) + amount); };
  const std::uint8_t* moves = moving.empty() ? nullptr : moving.data();
  const std::uint8_t* touches = touches_.data();
  const double* node_area = interfaces_.area.data();
  // The sums of a node taken at its first triangle start at +0, as the cleared sums do; at its last they are scaled
  // to the mean by area, as the pass over the nodes does otherwise: the same bits either way.
  const auto start = [](double* sum, bool first) __attribute__((always_inline)) {
    using Bits = long long __attribute__((vector_size(16)));
    const Bits keep = first ? Bits{} : Bits{} - 1;
    return (Lanes)((Bits)load_lanes(sum) & keep);
  };
  std::uint8_t* still_marks = still.data();
  const auto finish = [ sums, node_area, still_marks ](int node) __attribute__((always_inline)) {
    const double scale = (1.0 / 3.0) / node_area[node];
    for (PlaneVector* gradient : {&sums[node].surface, &sums[node].u, &sums[node].v})
      store_lanes(&gradient->x, scale * load_lanes(&gradient->x));
    if (still_marks && still_marks[node]) still_marks[node] = still_gradients(sums[node]);
  };
  // A triangle that adds nothing still starts and finishes the sums of the nodes it is first or last of.
  const auto touch_only = [&](const std::array<int, 3>& nodes, unsigned touch) __attribute__((always_inline)) {
    for (int k = 0; k < 3; ++k) {
      if (touch >> k & 1u) sums[nodes[k]] = {};
      if (touch >> (3 + k) & 1u) finish(nodes[k]);
    }
  };
  for (int e = 0; e < mesh.nelem; ++e) {
    // Water at rest adds nothing but zeros to the diffusion, which the update drops with the other tiny values; dry
    // water is at rest. Only triangles with a moving node are taken; in a marked sweep, with a node open to it.
    if constexpr (!nodal || marking)
      if (moves && (e = next_moving_triangle(corner, moves, e)) == mesh.nelem) break;
    const std::array nodes{corner[0][e], corner[1][e], corner[2][e]};
    const CellState &a = cells[nodes[0]], &b = cells[nodes[1]], &c = cells[nodes[2]];
    [[maybe_unused]] const unsigned touch = in_place ? touches[e] : 0u;
    // A dry triangle adds nothing to the diffusion, and only to the gradients of dry nodes, which no face reads.
    if (a.h <= 0.0 && b.h <= 0.0 && c.h <= 0.0) {
      if constexpr (in_place)
        if (touch) touch_only(nodes, touch);
      continue;
    }
    // The velocity diffuses only through water: a dry point has no velocity, and its zero in the gradient would bring
    // the wet points' momentum to a point without water, which would keep it unseen until it wetted, at absurd speeds.
    const bool diffuses = std::min({a.h, b.h, c.h}) > dry_depth;
    if constexpr (!nodal) {
      if (!diffuses) continue;
      if (a.u == 0.0 && a.v == 0.0 && b.u == 0.0 && b.v == 0.0 && c.u == 0.0 && c.v == 0.0) continue;
    }
    const Lanes first = velocities(a), rise1 = velocities(b) - first, rise2 = velocities(c) - first;
    const double surface_first = a.h + a.z;
    const double surface_rise1 = (b.h + b.z) - surface_first, surface_rise2 = (c.h + c.z) - surface_first;
    // A triangle whose surface is level and whose water moves as one, still water above all, has gradients of ±0,
    // which leave the sums as they are (they start at +0, and are never −0) and add nothing to the diffusion. The
    // basis gradients are finite, since no triangle is flat.
    if constexpr (nodal)
      if (surface_rise1 == 0.0 && surface_rise2 == 0.0 && !any_lane((rise1 != Lanes{}) | (rise2 != Lanes{}))) {
        if constexpr (in_place)
          if (touch) touch_only(nodes, touch);
        continue;
      }
    const BasisGradients basis =
        basis_gradients({x[nodes[0]], x[nodes[1]], x[nodes[2]]}, {y[nodes[0]], y[nodes[1]], y[nodes[2]]}, surfac[e]);
    // The gradients of u and of v side by side, as the two velocities lie in the cells: their x components in one pair
    // of lanes, their y components in the other.
    Lanes along_x, along_y;
    if constexpr (nodal) {
      // Each gradient with its x and y components side by side, as the sums keep them.
      const Lanes towards_second{basis.x[1], basis.y[1]}, towards_third{basis.x[2], basis.y[2]};
      const Lanes surface = towards_second * surface_rise1 + towards_third * surface_rise2;
      const Lanes u = towards_second * rise1[0] + towards_third * rise2[0];
      const Lanes v = towards_second * rise1[1] + towards_third * rise2[1];
      const double area = surfac[e];
      const Lanes surface_amount = area * surface, u_amount = area * u, v_amount = area * v;
      if constexpr (in_place) {
        for (int k = 0; k < 3; ++k) {
          Nodal& sum = sums[nodes[k]];
          const bool starts = touch >> k & 1u;
          store_lanes(&sum.surface.x, start(&sum.surface.x, starts) + surface_amount);
          store_lanes(&sum.u.x, start(&sum.u.x, starts) + u_amount);
          store_lanes(&sum.v.x, start(&sum.v.x, starts) + v_amount);
        }
        if (touch >> 3)
          for (int k = 0; k < 3; ++k)
            if (touch >> (3 + k) & 1u) finish(nodes[k]);
      } else {
        for (const int node : nodes) {
          Nodal& sum = sums[node];
          add_lanes(&sum.surface.x, surface_amount);
          add_lanes(&sum.u.x, u_amount);
          add_lanes(&sum.v.x, v_amount);
          if constexpr (marking) reached[node].yes = true;
        }
      }
      ++swept;
      if (viscosity == 0.0 || !diffuses) continue;
      along_x = __builtin_shufflevector(u, v, 0, 2);
      along_y = __builtin_shufflevector(u, v, 1, 3);
    } else {
      along_x = basis.x[1] * rise1 + basis.x[2] * rise2;
      along_y = basis.y[1] * rise1 + basis.y[2] * rise2;
    }
    // The mean depth of the triangle, but no more than three times its least: the stress of deep water given to a
    // film of a few micrometres beside it would speed the film up, and cut the time step with it.
    const double depths = std::min(a.h + b.h + c.h, 9.0 * std::min({a.h, b.h, c.h}));
    const double weight = viscosity * (1.0 / 3.0) * surfac[e] * depths;
    for (int k = 0; k < 3; ++k) {
      const Lanes taken = weight * (along_x * basis.x[k] + along_y * basis.y[k]);
      fx[nodes[k]] -= taken[0];
      fy[nodes[k]] -= taken[1];
    }
  }
  if constexpr (nodal) swept_ = swept;
}

template <bool nodal, bool marking, bool in_place>
[[gnu::target("avx")]] void FlowGradients::sweep_wide(std::span<const CellState> cells, double viscosity,
                                                      std::span<double> x_momentum, std::span<double> y_momentum,
                                                      std::span<const std::uint8_t> moving,
                                                      std::span<std::uint8_t> still) {
  sweep<nodal, marking, in_place>(cells, viscosity, x_momentum, y_momentum, moving, still);
}

void FlowGradients::add_viscous_terms(std::span<const CellState> cells, double viscosity, std::span<double> x_momentum,
                                      std::span<double> y_momentum, std::span<const std::uint8_t> moving) {
  if (viscosity == 0.0) return;
  list_moving_triangles(moving);
  sweep_as_built<false>(cells, viscosity, x_momentum, y_momentum, moving);
}

void FlowGradients::make_node_triangles() {
  const FeMesh& mesh = interfaces_.mesh;
  node_triangles_start_.assign(mesh.npoin + 1, 0);
  for (int e = 0; e < mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) ++node_triangles_start_[mesh.ikle(e, k) + 1];
  for (int i = 0; i < mesh.npoin; ++i) node_triangles_start_[i + 1] += node_triangles_start_[i];
  node_triangles_.resize(node_triangles_start_.back());
  std::vector<int> next(node_triangles_start_.begin(), node_triangles_start_.end() - 1);
  for (int e = 0; e < mesh.nelem; ++e)
    for (int k = 0; k < 3; ++k) node_triangles_[next[mesh.ikle(e, k)]++] = e;
}

/// Where water moves at one node in sixteen or fewer, the triangles around those nodes are fewer than those that a
/// pass over all of them would find at rest.
void FlowGradients::list_moving_triangles(std::span<const std::uint8_t> moving) {
  const FeMesh& mesh = interfaces_.mesh;
  const auto movers = static_cast<std::size_t>(std::ranges::count(moving, 1));
  listed_ = !moving.empty() && 16 * movers <= moving.size();
  next_listed_ = 0;
  if (!listed_) return;
  if (node_triangles_start_.empty()) make_node_triangles();
  moving_triangles_.clear();
  for (int i = 0; i < mesh.npoin; ++i)
    if (moving[i])
      moving_triangles_.insert(moving_triangles_.end(), node_triangles_.begin() + node_triangles_start_[i],
                               node_triangles_.begin() + node_triangles_start_[i + 1]);
  std::ranges::sort(moving_triangles_);
  moving_triangles_.erase(std::unique(moving_triangles_.begin(), moving_triangles_.end()), moving_triangles_.end());
}

/// From the list if there is one, else by a loop of its own, which keeps its index in a register: the water of most
/// triangles of a reach is at rest.
int FlowGradients::next_moving_triangle(const std::array<const int*, 3>& corner, const std::uint8_t* moves, int e) {
  const int count = interfaces_.mesh.nelem;
  if (listed_) {
    while (next_listed_ < moving_triangles_.size() && moving_triangles_[next_listed_] < e) ++next_listed_;
    return next_listed_ < moving_triangles_.size() ? moving_triangles_[next_listed_] : count;
  }
  while (e < count && !(moves[corner[0][e]] | moves[corner[1][e]] | moves[corner[2][e]])) ++e;
  return e;
}

void FlowGradients::compute(std::span<const CellState> cells, bool nodal, double viscosity,
                            std::span<double> x_momentum, std::span<double> y_momentum, std::span<std::uint8_t> still,
                            std::span<std::uint8_t> settled) {
  if (!nodal) return add_viscous_terms(cells, viscosity, x_momentum, y_momentum);
  const FeMesh& mesh = interfaces_.mesh;
  // The marks pay where the water is mostly still, as in the last sweep, or in a sample of the triangles before the
  // first; elsewhere each node is cleared and scaled at its first and last triangles, while its sums are at hand, on
  // a whole mesh.
  if (!mesh.parallel && swept_ == std::numeric_limits<int>::max()) swept_ = sampled_sweep(cells);
  const bool marking = !mesh.parallel && swept_ <= mesh.nelem / 2;
  if (!mesh.parallel && !marking && !touches_made_) make_touches();
  if (marking && marked_ && !settled.empty()) {
    // The nodes open to the sweep: those that changed, and those that a triangle reached in the last sweep. A triangle
    // with none of them has the cells it had then, and added nothing.
    const auto* reached = reinterpret_cast<const std::uint8_t*>(reached_.data());
    std::uint8_t* open = settled.data();
    int i = 0;
    for (; i + 8 <= mesh.npoin; i += 8) {  // eight marks of 0 or 1 at a time
      std::uint64_t marks = 0, reaches = 0;
      __builtin_memcpy(&marks, open + i, sizeof marks);
      __builtin_memcpy(&reaches, reached + i, sizeof reaches);
      marks = (marks ^ 0x0101010101010101u) | reaches;
      __builtin_memcpy(open + i, &marks, sizeof marks);
    }
    for (; i < mesh.npoin; ++i) open[i] = static_cast<std::uint8_t>((open[i] ^ 1u) | reached[i]);
    listed_ = false;
    sweep_as_built<true, true>(cells, viscosity, x_momentum, y_momentum, settled);
  } else if (marking) {
    sweep_as_built<true, true>(cells, viscosity, x_momentum, y_momentum);
  } else if (!mesh.parallel && !touches_.empty()) {
    sweep_as_built<true, false, true>(cells, viscosity, x_momentum, y_momentum, {}, still);
    return;
  } else {
    sweep_as_built<true>(cells, viscosity, x_momentum, y_momentum);
  }
  if (mesh.nelem == 0) return;
  Nodal* sums = nodal_.data();
  if (mesh.parallel) complete_nodal_sums();
  const double* area = interfaces_.area.data();
  const auto scale_node = [sums](int i, double scale) __attribute__((always_inline)) {
    for (PlaneVector* gradient : {&sums[i].surface, &sums[i].u, &sums[i].v})
      store_lanes(&gradient->x, scale * load_lanes(&gradient->x));
  };
  // The divisions of two nodes at a time, which take the time of one. The sums that no triangle reached are +0, and
  // stay so, on a whole mesh.
  std::uint8_t* marks = still.empty() ? nullptr : still.data();
  if (marked_) {
    // Only the nodes that a triangle reached; the sums of the others are +0, and their marks stand.
    const Reached* reached = reached_.data();
    for (int i = next_reached(reached, 0, mesh.npoin); i < mesh.npoin; i = next_reached(reached, i + 1, mesh.npoin)) {
      scale_node(i, (1.0 / 3.0) / area[i]);
      if (marks && marks[i]) marks[i] = still_gradients(sums[i]);
    }
    return;
  }
  int i = 0;
  for (; i + 1 < mesh.npoin; i += 2) {
    const Lanes scales = (1.0 / 3.0) / load_lanes(area + i);
    scale_node(i, scales[0]);
    scale_node(i + 1, scales[1]);
  }
  if (i < mesh.npoin) scale_node(i, (1.0 / 3.0) / area[i]);
  if (marks)
    for (i = 0; i < mesh.npoin; ++i)
      if (marks[i]) marks[i] = still_gradients(sums[i]);
}

int FlowGradients::sampled_sweep(std::span<const CellState> cells) const {
  const FeMesh& mesh = interfaces_.mesh;
  constexpr int stride = 64;
  if (mesh.nelem == 0) return 0;
  const std::array<const int*, 3> corner{&mesh.ikle(0, 0), &mesh.ikle(0, 1), &mesh.ikle(0, 2)};
  int adding = 0;
  for (int e = 0; e < mesh.nelem; e += stride) {
    const CellState &a = cells[corner[0][e]], &b = cells[corner[1][e]], &c = cells[corner[2][e]];
    if (a.h <= 0.0 && b.h <= 0.0 && c.h <= 0.0) continue;
    const double surface = a.h + a.z;
    const bool level = (b.h + b.z) - surface == 0.0 && (c.h + c.z) - surface == 0.0;
    const bool as_one = b.u - a.u == 0.0 && b.v - a.v == 0.0 && c.u - a.u == 0.0 && c.v - a.v == 0.0;
    if (!(level && as_one)) ++adding;
  }
  const int sampled = (mesh.nelem + stride - 1) / stride;
  return static_cast<int>(static_cast<long long>(adding) * mesh.nelem / sampled);
}

void FlowGradients::make_touches() {
  const FeMesh& mesh = interfaces_.mesh;
  touches_made_ = true;
  touches_.assign(mesh.nelem, 0);
  if (mesh.nelem == 0) return;
  // A node not yet met is at its first triangle, going forwards, and at its last going backwards: a byte a node, which
  // a flat triangle that names a node twice sets at its first corner.
  const std::array<const int*, 3> corner{&mesh.ikle(0, 0), &mesh.ikle(0, 1), &mesh.ikle(0, 2)};
  std::vector<std::uint8_t> met(mesh.npoin);
  const auto mark = [&](int e, unsigned shift) {
    for (int k = 0; k < 3; ++k) {
      std::uint8_t& seen = met[corner[k][e]];
      touches_[e] |= static_cast<std::uint8_t>((seen ^ 1u) << (shift + k));
      seen = 1;
    }
  };
  for (int e = 0; e < mesh.nelem; ++e) mark(e, 0);
  if (std::ranges::count(met, 0) != 0) {
    touches_ = {};
    return;
  }
  std::ranges::fill(met, 0);
  for (int e = mesh.nelem - 1; e >= 0; --e) mark(e, 3);
}

/// The sums go through the exchanges between subdomains one column at a time.
void FlowGradients::complete_nodal_sums() {
  const FeMesh& mesh = interfaces_.mesh;
  std::array<std::vector<double>, 6> columns;
  for (auto& column : columns) column.resize(mesh.npoin);
  const auto components = [](Nodal& node) {
    return std::array{&node.surface.x, &node.surface.y, &node.u.x, &node.u.y, &node.v.x, &node.v.y};
  };
  for (int i = 0; i < mesh.npoin; ++i)
    for (int k = 0; const double* value : components(nodal_[i])) columns[k++][i] = *value;
  parcom_nodes({columns[0], columns[1], columns[2]}, InterfaceMode::sum, mesh);
  parcom_nodes({columns[3], columns[4], columns[5]}, InterfaceMode::sum, mesh);
  for (int i = 0; i < mesh.npoin; ++i)
    for (int k = 0; double* value : components(nodal_[i])) *value = columns[k++][i];
}

IncrementBalancer::IncrementBalancer(const CellInterfaces& interfaces) : interfaces_(interfaces) {}

void IncrementBalancer::balance_increments(std::span<EndValues> increments, std::span<const EndValues> depths) {
  const FeMesh& mesh = interfaces_.mesh;
  positive_.assign(mesh.npoin, 0.0);
  negative_.assign(mesh.npoin, 0.0);
  for (int s = 0; s < mesh.nsegment; ++s)
    for (const int end : {0, 1}) {
      const int node = interfaces_.face(s).node[end];
      const double amount = interfaces_.end_area(s, end) * (depths.empty() ? 1.0 : depths[s][end]) * increments[s][end];
      positive_[node] += std::max(amount, 0.0);
      negative_[node] += std::max(-amount, 0.0);
    }
  parcom_nodes({positive_, negative_}, InterfaceMode::sum, mesh);

  // From here on the two arrays hold the share that each sign keeps.
  for (int i = 0; i < mesh.npoin; ++i) {
    const double up = positive_[i], down = negative_[i];
    positive_[i] = up > down ? down / up : 1.0;
    negative_[i] = down > up ? up / down : 1.0;
  }
  for (int s = 0; s < mesh.nsegment; ++s)
    for (const int end : {0, 1}) {
      const int node = interfaces_.face(s).node[end];
      double& increment = increments[s][end];
      increment = std::max(increment, 0.0) * positive_[node] + std::min(increment, 0.0) * negative_[node];
    }
}

std::vector<EndValues> gradz(const Vector& zf, const CellInterfaces& interfaces) {
  // Computed once: the gradients of the triangles are worked out again rather than kept, so that the run's peak of
  // memory does not hold them.
  FieldGradients gradients(interfaces);
  gradients.compute_at_nodes(zf);
  std::vector<EndValues> dsz(interfaces.face_count());
  for (int s = 0; s < std::ssize(dsz); ++s)
    for (const int end : {0, 1}) dsz[s][end] = limit_level(gradients.slope(s, end, zf));
  IncrementBalancer(interfaces).balance_increments(dsz);
  return dsz;
}

}  // namespace quirval::hydro
