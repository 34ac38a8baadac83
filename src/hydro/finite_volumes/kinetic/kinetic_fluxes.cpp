#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "frame/parallel.h"
#include "hydro/finite_volumes/face_pairs.h"
#include "hydro/finite_volumes/kinetic/boundary_fluxes.h"
#include "hydro/finite_volumes/time_step.h"
#include "library/mesh/interfaces.h"

// The wide loops pass vectors of four doubles between inline functions only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {
namespace {

constexpr double longest_step = 1e10;  // s

/// How far the products of the nodal gradients of the surface with the offsets from the ends of the faces to their
/// middles, as the face loop of the second order forms them, stay from infinity. While they are finite, the rise by a
/// node's gradient, their sum, is no NaN: at worst an infinity, which the limiter takes to a zero across a level
/// surface like any other rise.
struct OffsetBounds {
  /// m/m: the steepest gradient whose products are finite; below any gradient if an offset is not finite, since that
  /// gives NaN products.
  double steepest_gradient;
  /// Whether every finite gradient that the sweep gives a node, a finite sum times (1/3) / the area of its cell, has
  /// such products too.
  bool finite_gradients;
};
OffsetBounds offset_bounds(const CellInterfaces& interfaces) {
  const FeMesh& mesh = interfaces.mesh;
  const CellInterfaces::Columns faces = interfaces.columns();
  // Half the largest double, which the roundings of the products leave finite.
  constexpr double half = 0.5 * std::numeric_limits<double>::max();
  double longest = 0.0;  // m
  bool gentle = true;
  for (int s = 0; s < interfaces.face_count(); ++s) {
    const int left = faces.left[s], right = faces.right[s];
    const double offset =
        std::max(std::abs(0.5 * (mesh.x[right] - mesh.x[left])), std::abs(0.5 * (mesh.y[right] - mesh.y[left])));
    if (!std::isfinite(offset)) return {.steepest_gradient = -1.0, .finite_gradients = false};
    longest = std::max(longest, offset);
    for (const int node : {left, right})
      gentle = gentle && offset * std::abs((1.0 / 3.0) / interfaces.area[node]) <= 0.5;
  }
  // On faces all under a metre, the quotient would pass infinite gradients, whose products with a zero offset are NaN.
  return {.steepest_gradient = std::min(half / longest, std::numeric_limits<double>::max()),
          .finite_gradients = gentle};
}

double constant_viscosity(const TurbulenceSettings& turbulence) {
  const bool acts = turbulence.velocity_diffusion && turbulence.iturb == TurbulenceModel::constant_viscosity;
  return acts ? turbulence.velocity_diffusivity : 0.0;
}

}  // namespace

KineticFluxes::KineticFluxes(const FlowSettings& settings, const CellInterfaces& interfaces, const Vector& zf,
                             bool carries_tracers, bool wide)
    : interfaces_(interfaces),
      box_(settings.forcing.gravity),
      second_order_(settings.finite_volumes.scheme == FiniteVolumeScheme::kinetic_second_order),
      courant_(settings.time.desired_courant),
      viscosity_(constant_viscosity(settings.turbulence)),
      wide_lanes_(wide),
      cells_(interfaces.mesh.npoin),
      fluxte_(carries_tracers ? interfaces.face_count() : 0),
      gradients_(interfaces, wide) {
  if (!second_order_) {
    if (viscosity_ != 0.0) {
      moving_.resize(cells_.size());
      gradients_.make_node_triangles();
    }
    return;
  }
  dsz_ = gradz(zf, interfaces);
  if (carries_tracers) hc_.resize(dsz_.size());
  const OffsetBounds bounds = offset_bounds(interfaces);
  steepest_gradient_ = bounds.steepest_gradient;
  finite_gradients_ = bounds.finite_gradients;
  share_.resize(cells_.size());
  emptying_rate_.resize(cells_.size());
  still_.resize(cells_.size());
  settled_.resize(cells_.size());
  std::vector<bool> on_boundary(cells_.size());
  for (const BoundaryFace& face : interfaces.boundary) on_boundary[face.node] = true;
  const CellInterfaces::Columns faces = interfaces.columns();
  for (int s = 0; s < interfaces.face_count(); ++s) {
    const bool left = on_boundary[faces.left[s]], right = on_boundary[faces.right[s]];
    if (left || right) boundary_ends_.push_back({s, left, right});
  }
  boundary_ends_.push_back({std::numeric_limits<int>::max(), false, false});
}

double KineticFluxes::flux_kinetic(FluxBalance& balance, const ConservedState& water, const FlowState& state,
                                   double dt) {
  // Which cells keep their bits is worked out only for a sweep of the gradients that passes over them.
  const std::span<std::uint8_t> settled =
      gradients_.passes_over_settled() ? std::span<std::uint8_t>(settled_) : std::span<std::uint8_t>();
  if (second_order_)
    fill_cell_states_at_rest(cells_, water, state.flow.zf, dry_depth, still_, settled);
  else
    fill_cell_states(cells_, water, state.flow.zf, dry_depth, moving_);
  balance.clear();
  if (second_order_)
    gradients_.compute(cells_, true, viscosity_, balance.x_momentum, balance.y_momentum, still_, settled);
  else if (viscosity_ != 0.0)
    gradients_.add_viscous_terms(cells_, viscosity_, balance.x_momentum, balance.y_momentum, moving_);
  flucin(balance);
  balance.complete(interfaces_.mesh);
  if (second_order_) dt = std::min(dt, second_order_time_step());
  return global_min(kinetic_boundary_fluxes(balance, state, dt));
}

namespace {

/// What the loops of the second order read of the faces, the nodes and the cells.
struct SecondOrderInputs {
  CellInterfaces::Columns face;
  const double *x, *y;
  const CellState* cells;
  const EndValues* dsz;
  const FlowGradients::Nodal* gradient;
  int count;
  /// [point], after a sweep of the gradients that marked them, else null: the nodes whose triangles were not all dry
  /// or level.
  const FlowGradients::Reached* reached = nullptr;
  /// The steepest nodal gradient of the surface, m/m, whose products with the offsets from the ends of the faces to
  /// their middles are finite: 0 unless given.
  double steepest_gradient = 0.0;
  /// Whether every finite nodal gradient of the surface has such products, the gradients of the nodes that `still`
  /// marks among them.
  bool finite_gradients = false;
};

/// What the face loop of the second order writes: the rates at which the faces drain the parts of the cells on the
/// boundary, the reconstructed depths and the discharges of the faces when there are tracers (else null), and the
/// balances. It reads the share of its increments of the surface that each node keeps, and the faces that drain a
/// cell on the boundary, in order, closed by one beyond every face.
struct SecondOrderOutputs {
  const double* share;
  const DrainedEnds* boundary_ends;
  const std::uint8_t* still;  ///< [point]: 1 where the water and the gradients of its velocity are at rest
  double* rate;
  EndValues* hc;
  double* fluxte;
  double *volume, *x_momentum, *y_momentum;
};

/// The faces of one group of `lane_count<V>`, their ends and the cells of their ends. A last group that the faces do
/// not fill repeats its last face, which counts once.
template <class V>
struct FaceGroup {
  static constexpr int width = lane_count<V>;
  std::array<int, width> segment, left, right;
  std::array<const CellState*, width> a, b;
  int faces;

  FaceGroup(const SecondOrderInputs& in, int s) : faces(std::min(width, in.count - s)) {
    for (int k = 0; k < width; ++k) segment[k] = std::min(s + k, in.count - 1);
    find_ends(in);
  }
  /// A group that the faces fill, from face `s` on.
  struct Full {};
  FaceGroup(const SecondOrderInputs& in, int s, Full) : faces(width) {
    for (int k = 0; k < width; ++k) segment[k] = s + k;
    find_ends(in);
  }
  [[gnu::always_inline]] void find_ends(const SecondOrderInputs& in) {
    for (int k = 0; k < width; ++k) {
      left[k] = in.face.left[segment[k]];
      right[k] = in.face.right[segment[k]];
      a[k] = &in.cells[left[k]];
      b[k] = &in.cells[right[k]];
    }
  }
  /// Of a column of the faces, which a full group reads in one load.
  [[gnu::always_inline]] V of_column(const double* column) const {
    if (faces < width) return gathered<V>([&](int k) { return column[segment[k]]; });
    V lanes;
    __builtin_memcpy(&lanes, column + segment[0], sizeof lanes);
    return lanes;
  }
  /// The share of each face that this subdomain holds: 1 unless `share`.
  [[gnu::always_inline]] V of_shares(const double* share) const { return share ? of_column(share) : V{} + 1.0; }
  static_assert(sizeof(EndValues) == 2 * sizeof(double));
  /// Of both ends, from a column of pairs.
  [[gnu::always_inline]] std::array<V, 2> of_ends(const EndValues* pairs) const {
    if (faces < width)
      return {gathered<V>([&](int k) { return pairs[segment[k]][0]; }),
              gathered<V>([&](int k) { return pairs[segment[k]][1]; })};
    // One load a register: a copy of both at once goes through the stack.
    V low, high;
    const double* first = &pairs[segment[0]][0];
    __builtin_memcpy(&low, first, sizeof low);
    __builtin_memcpy(&high, first + width, sizeof high);
    if constexpr (width == 2)
      return {__builtin_shufflevector(low, high, 0, 2), __builtin_shufflevector(low, high, 1, 3)};
    else
      return {__builtin_shufflevector(low, high, 0, 2, 4, 6), __builtin_shufflevector(low, high, 1, 3, 5, 7)};
  }
  /// The two adjacent doubles at `pair(k)` of each lane k, first and second, in one load of 16 bytes a lane.
  template <class Pair>
  [[gnu::always_inline]] static std::array<V, 2> of_pairs(Pair pair) {
    if constexpr (width == 2) {
      const Lanes p0 = load_lanes(pair(0)), p1 = load_lanes(pair(1));
      return {__builtin_shufflevector(p0, p1, 0, 2), __builtin_shufflevector(p0, p1, 1, 3)};
    } else {
      const V low = __builtin_shufflevector(load_lanes(pair(0)), load_lanes(pair(2)), 0, 1, 2, 3);
      const V high = __builtin_shufflevector(load_lanes(pair(1)), load_lanes(pair(3)), 0, 1, 2, 3);
      return {__builtin_shufflevector(low, high, 0, 4, 2, 6), __builtin_shufflevector(low, high, 1, 5, 3, 7)};
    }
  }
  [[gnu::always_inline]] V of_left(double CellState::*field) const {
    return gathered<V>([&](int k) { return a[k]->*field; });
  }
  [[gnu::always_inline]] V of_right(double CellState::*field) const {
    return gathered<V>([&](int k) { return b[k]->*field; });
  }
  template <class Value>
  [[gnu::always_inline]] V of_left_nodes(Value value) const {
    return gathered<V>([&](int k) { return value(left[k]); });
  }
  template <class Value>
  [[gnu::always_inline]] V of_right_nodes(Value value) const {
    return gathered<V>([&](int k) { return value(right[k]); });
  }
};

/// In each lane as the `std` functions of one double: `std::min`, `std::max`, `std::abs`.
template <class V>
[[gnu::always_inline]] inline V lane_min(V a, V b) {
  return b < a ? b : a;
}
template <class V>
[[gnu::always_inline]] inline V lane_max(V a, V b) {
  return a < b ? b : a;
}
/// The bits of each lane, as an integer.
template <class V>
struct BitsOfLanes;
template <>
struct BitsOfLanes<Lanes> {
  using type = long long __attribute__((vector_size(16)));
};
template <>
struct BitsOfLanes<WideLanes> {
  using type = long long __attribute__((vector_size(32)));
};
template <class V>
using LaneBits = typename BitsOfLanes<V>::type;
template <class V>
[[gnu::always_inline]] inline V magnitude(V values) {
  return (V)((LaneBits<V>)values & 0x7fffffffffffffffLL);
}
/// In each lane 1 with the sign bit of `values` (−1 for −0 too), made by the operations on the bits that stay in the
/// floating-point registers: a test of the bits as an integer would take the wide lanes out one by one.
template <class V>
[[gnu::always_inline]] inline V signed_ones(V values) {
  return (V)(((LaneBits<V>)values & (LaneBits<V>)(-V{})) | (LaneBits<V>)(V{} + 1.0));
}

/// `slope_limiter` in each lane, to the bit.
template <class V>
[[gnu::always_inline]] inline V lane_limit_level(V nodal, V near) {
  constexpr double beta = 1.0;
  const V far = (1.0 + beta) * nodal - beta * near;
  const V low = V{} < near ? V{} : near, high = near < V{} ? V{} : near;
  return far < low ? low : high < far ? high : far;
}
template <class V>
[[gnu::always_inline]] inline V lane_limit_carried(V nodal, V near) {
  constexpr double beta = 0.3333;
  const V far = (1.0 + beta) * nodal - beta * near;
  const V far_weight = far * far + 1e-12, near_weight = near * near + 1e-12;
  const V blend = (near * far_weight + nodal * near_weight) / (far_weight + near_weight);
  return far * near < V{} ? V{} : blend;
}

/// Whether each face is far enough under water for the second order, as `deep_enough` tells from the cells.
template <class V>
[[gnu::always_inline]] inline auto deep_faces(V left_h, V left_z, V right_h, V right_z, V rise_left, V rise_right) {
  return (left_z < right_z + right_h) & (right_z < left_z + left_h) &
         (lane_min(left_h, right_h) > 2.0 * lane_max(magnitude(rise_left), magnitude(rise_right)));
}

/// The limited rises of the surface from both ends of each face to its middle: by the gradient at the node, and as
/// the triangle which holds the middle gives it, half the rise along the segment, which is one of its sides; the
/// right end sees its opposite.
template <class V>
struct SurfaceRises {
  V offset_x, offset_y;  ///< from the left end to the middle, m
  V at_left, at_right;   ///< m
};
/// The offsets from the left end of each face to its middle, m.
template <class V>
[[gnu::always_inline]] inline std::array<V, 2> middle_offsets(const SecondOrderInputs& in, const FaceGroup<V>& group) {
  return {0.5 * (group.of_right_nodes([&](int i) { return in.x[i]; }) -
                 group.of_left_nodes([&](int i) { return in.x[i]; })),
          0.5 * (group.of_right_nodes([&](int i) { return in.y[i]; }) -
                 group.of_left_nodes([&](int i) { return in.y[i]; }))};
}
/// The rise of the surface from the left end of each face to its middle, as the triangle which holds the middle gives
/// it.
template <class V>
[[gnu::always_inline]] inline V surface_along(V left_h, V left_z, V right_h, V right_z) {
  return 0.5 * ((right_h + right_z) - (left_h + left_z));
}
template <class V>
[[gnu::always_inline]] inline SurfaceRises<V> surface_rises(const SecondOrderInputs& in, const FaceGroup<V>& group,
                                                            V left_h, V left_z, V right_h, V right_z) {
  const FlowGradients::Nodal* gradient = in.gradient;
  const auto [offset_x, offset_y] = middle_offsets(in, group);
  const V along = surface_along(left_h, left_z, right_h, right_z);
  const V left_x = group.of_left_nodes([&](int i) { return gradient[i].surface.x; });
  const V left_y = group.of_left_nodes([&](int i) { return gradient[i].surface.y; });
  const V right_x = group.of_right_nodes([&](int i) { return gradient[i].surface.x; });
  const V right_y = group.of_right_nodes([&](int i) { return gradient[i].surface.y; });
  return {offset_x, offset_y, lane_limit_level(offset_x * left_x + offset_y * left_y, along),
          lane_limit_level(-(offset_x * right_x + offset_y * right_y), -along)};
}

/// The limited increments of the surface weighted by the areas towards the faces, added to the sums of their sign at
/// their nodes, `positive` and `negative`.
template <class V>
[[gnu::always_inline]] inline void add_group_surface_weights(const SecondOrderInputs& in, const FaceGroup<V>& group,
                                                             double* positive, double* negative) {
  const CellInterfaces::Columns& face = in.face;
  // A face with an end that the gradients' sweep did not reach lies in a triangle that is level or dry: its surface
  // is level across it, or its cells are dry, and it adds nothing.
  if (in.reached) {
    bool level = true;
    for (int k = 0; k < group.width; ++k)
      level = level && !(in.reached[group.left[k]].yes && in.reached[group.right[k]].yes);
    if (level) return;
  }
  const V left_h = group.of_left(&CellState::h), right_h = group.of_right(&CellState::h);
  const V left_z = group.of_left(&CellState::z), right_z = group.of_right(&CellState::z);
  // The lanes beyond the faces of a last group repeat its last face. Where the surface is level across a face, the
  // limited rises of its ends are ±0 whatever the gradients of its nodes, finite as those of finite cells are, and
  // add nothing to the sums: a group level across every face is done before its depth is tested.
  const V along = 0.5 * ((right_h + right_z) - (left_h + left_z));
  const auto sloping = along != V{};
  if (!any_lane(sloping)) return;
  const auto [rise_left, rise_right] = group.of_ends(in.dsz);
  const auto deep =
      (left_h > 0.0) & (right_h > 0.0) & deep_faces(left_h, left_z, right_h, right_z, rise_left, rise_right);
  if (!any_lane(deep & sloping)) return;
  const SurfaceRises<V> rise = surface_rises(in, group, left_h, left_z, right_h, right_z);
  const V weight = group.of_shares(face.share);
  const V left_amount = weight * group.of_column(face.left_area) * rise.at_left;
  const V right_amount = weight * group.of_column(face.right_area) * rise.at_right;
  const V left_size = magnitude(left_amount), right_size = magnitude(right_amount);
  for (int k = 0; k < group.faces; ++k) {
    if (!deep[k]) continue;
    // Each amount goes to the sum of its sign only: the sums start at +0 and gain no −0, so that the zero the other
    // would gain leaves it as it is. A NaN reaches one sum instead of both, which gives the node the same share, 1.
    (left_amount[k] > 0.0 ? positive : negative)[group.left[k]] += left_size[k];
    (right_amount[k] > 0.0 ? positive : negative)[group.right[k]] += right_size[k];
  }
}
template <class V>
[[gnu::always_inline]] inline void add_surface_weights(const SecondOrderInputs& in, double* positive,
                                                       double* negative) {
  // Every group but the last one is full, which spares it the branches of a partial group.
  constexpr int width = lane_count<V>;
  int s = 0;
  for (; s + width <= in.count; s += width)
    add_group_surface_weights(in, FaceGroup<V>(in, s, typename FaceGroup<V>::Full{}), positive, negative);
  if (s < in.count) add_group_surface_weights(in, FaceGroup<V>(in, s), positive, negative);
}

[[gnu::target("avx")]] void add_surface_weights_wide(const SecondOrderInputs& in, double* positive, double* negative) {
  add_surface_weights<WideLanes>(in, positive, negative);
}

/// The share of each node, from the sums of each sign: `down` / `up` where the positive sum `up` is the greater,
/// −(`up` / `down`) where the negative one is, else 1. `share` may be `up` or `down`.
template <class V>
[[gnu::always_inline]] inline void node_shares(const double* up, const double* down, double* share, int count) {
  constexpr int width = lane_count<V>;
  const auto one = [](double positive, double negative) {
    return positive > negative ? negative / positive : negative > positive ? -(positive / negative) : 1.0;
  };
  int i = 0;
  for (; i + width <= count; i += width) {
    V positive, negative;
    __builtin_memcpy(&positive, up + i, sizeof positive);
    __builtin_memcpy(&negative, down + i, sizeof negative);
    const V quotient = lane_min(positive, negative) / lane_max(positive, negative);
    const V result = positive > negative ? quotient : negative > positive ? -quotient : V{} + 1.0;
    __builtin_memcpy(share + i, &result, sizeof result);
  }
  for (; i < count; ++i) share[i] = one(up[i], down[i]);
}

[[gnu::target("avx")]] void node_shares_wide(const double* up, const double* down, double* share, int count) {
  node_shares<WideLanes>(up, down, share, count);
}

SecondOrderInputs second_order_inputs(const CellInterfaces& interfaces, std::span<const CellState> cells,
                                      std::span<const EndValues> dsz, const FlowGradients& gradients) {
  return {interfaces.columns(), interfaces.mesh.x.data(), interfaces.mesh.y.data(), cells.data(),
          dsz.data(),           gradients.nodal().data(), interfaces.face_count()};
}

}  // namespace

/// The share of its increments of the surface that each node keeps, so that those of each sign cancel, weighted by
/// the areas towards the faces: kept in `share_`, positive if it scales the positive increments and negative (or
/// −0) if it scales the negative ones.
void KineticFluxes::limit_surface() {
  const FeMesh& mesh = interfaces_.mesh;
  // The sums of each sign, in the room of the shares and of the rates that the face loop fills afterwards.
  std::span<double> positive = share_, negative = emptying_rate_;
  std::ranges::fill(positive, 0.0);
  std::ranges::fill(negative, 0.0);
  SecondOrderInputs in = second_order_inputs(interfaces_, cells_, dsz_, gradients_);
  if (!gradients_.reached().empty()) in.reached = gradients_.reached().data();
  if (wide_lanes_)
    add_surface_weights_wide(in, positive.data(), negative.data());
  else
    add_surface_weights<Lanes>(in, positive.data(), negative.data());
  parcom_nodes({positive, negative}, InterfaceMode::sum, mesh);
  // One quotient a node, the lesser sum over the greater, four nodes at a time where the processor allows.
  if (wide_lanes_)
    node_shares_wide(positive.data(), negative.data(), share_.data(), mesh.npoin);
  else
    node_shares<Lanes>(positive.data(), negative.data(), share_.data(), mesh.npoin);
}

/// A face between two cells without water passes exactly nothing, and adds only zeros: it is left out, but for the
/// discharge that the tracers read.
void KineticFluxes::flucin(FluxBalance& balance) {
  if (second_order_) return second_order_fluxes(balance);
  add_first_order_fluxes(balance, interfaces_, cells_, box_, fluxte_, wide_lanes_);
}

namespace {

/// The rates `outflow` / `area` of the faces that pass water, one in each lane, added to `fastest`.
template <class V, class Mask>
[[gnu::noinline, gnu::cold]] void add_drains(FastestDrain& fastest, const V& outflow, const V& area,
                                             const Mask& passing) {
  const V rate = outflow / area;
  for (int k = 0; k < lane_count<V>; ++k)
    if (passing[k]) fastest.add(rate[k]);
}

/// The rates at which the faces of a group drain the parts of the cells on the boundary next to them, from the
/// faces `drained` on that lie before `beyond`, kept at those cells.
template <class V, class Mask>
[[gnu::noinline, gnu::cold]] void drain_boundary_cells(const SecondOrderInputs& in, const SecondOrderOutputs& out,
                                                       const DrainedEnds*& drained, int beyond,
                                                       const std::array<V, 2>& outflow, const std::array<V, 2>& area,
                                                       const Mask& passing) {
  const int first = beyond - lane_count<V>;
  const std::array<V, 2> rate{outflow[0] / area[0], outflow[1] / area[1]};
  for (; drained->face < beyond; ++drained) {
    const int s = drained->face, k = s - first;
    if (!passing[k]) continue;
    if (drained->left) out.rate[in.face.left[s]] = std::max(out.rate[in.face.left[s]], rate[0][k]);
    if (drained->right) out.rate[in.face.right[s]] = std::max(out.rate[in.face.right[s]], rate[1][k]);
  }
}

/// The rates `outflow` / `area` at which the faces of a group that pass water drain the parts of the cells next to
/// them, added to `fastest`, and to the cells on the boundary, for the faces `drained` on that lie before `beyond`.
template <class V, class Mask>
[[gnu::always_inline]] inline void add_group_drains(const SecondOrderInputs& in, const SecondOrderOutputs& out,
                                                    int beyond, const std::array<V, 2>& outflow,
                                                    const std::array<V, 2>& area, Mask passing, FastestDrain& fastest,
                                                    const DrainedEnds*& drained) {
  for (int end = 0; end < 2; ++end) {
    const V bound = fastest.bar * area[end];
    if (any_lane(~((outflow[end] < bound) & (bound >= std::numeric_limits<double>::min()))))
      add_drains(fastest, outflow[end], area[end], passing);
  }
  if (drained->face < beyond) drain_boundary_cells(in, out, drained, beyond, outflow, area, passing);
}

/// Whether the water of every cell of the group and the gradients of its velocity are at rest.
template <class V>
[[gnu::always_inline]] inline bool still_velocities(const FaceGroup<V>& group, const SecondOrderOutputs& out) {
  bool still = true;
  for (int k = 0; k < lane_count<V>; ++k) still = still && (out.still[group.left[k]] & out.still[group.right[k]]);
  return still;
}

/// Adds the fluxes of a group of faces between still cells of the same depth on the same level bottom, if it is one,
/// to the bits that the reconstruction would give them. Nothing is reconstructed there: every increment is a zero
/// (that of the surface too, whatever the gradient at the node, since the limiter keeps it within the rise along the
/// face, none), each end keeps the depth of its cell and its root, both ends pass the same particles and no water
/// moves. The volumes gain zeros, which the sums, never −0, do not feel, and the tangential flux is a zero, whose sign
/// only a zero momentum would keep; those the sums do not feel either.
template <class V, bool tracers>
[[gnu::always_inline]] inline bool add_still_group(const SecondOrderInputs& in, const FaceGroup<V>& group,
                                                   const SecondOrderOutputs& out, const BoxDistribution& box,
                                                   FastestDrain& fastest, const DrainedEnds*& drained) {
  constexpr int width = lane_count<V>;
  if (!still_velocities(group, out)) return false;
  static_assert(offsetof(CellState, root_h) == offsetof(CellState, z) + sizeof(double));
  const auto [left_h, left_u] = FaceGroup<V>::of_pairs([&](int k) { return &group.a[k]->h; });
  const auto [left_z, root] = FaceGroup<V>::of_pairs([&](int k) { return &group.a[k]->z; });
  const V right_h = group.of_right(&CellState::h), right_z = group.of_right(&CellState::z);
  const std::array<V, 2> rise = group.of_ends(in.dsz);
  constexpr double largest = std::numeric_limits<double>::max();
  const auto level = (left_h == right_h) & (left_z == right_z) & (left_h > V{}) & (left_h <= largest) &
                     (magnitude(left_z) <= largest) & (rise[0] == V{}) & (rise[1] == V{});
  if (any_lane(~level)) return false;
  (void)left_u;
  const CellInterfaces::Columns& face = in.face;
  const V nx = group.of_column(face.nx), ny = group.of_column(face.ny);
  const V weight = group.of_shares(face.share);
  const V length = weight * group.of_column(face.length);
  const auto deep = deep_faces(left_h, left_z, right_h, right_z, rise[0], rise[1]);
  const std::array<V, 2> area{
      deep ? weight * group.of_column(face.left_area) : V{} + std::numeric_limits<double>::infinity(),
      deep ? weight * group.of_column(face.right_area) : V{} + std::numeric_limits<double>::infinity()};
  const V speed = lane_max(V{} + least_wave_speed, box.half_width(1.0) * root + V{});
  const std::array<V, 2> outflow{speed * length, speed * length};
  add_group_drains(in, out, group.segment[0] + width, outflow, area, left_h > V{}, fastest, drained);
  const BoxDistribution::LaneMoments<V> moments = box.moments(root, V{});
  const V normal = moments.normal + moments.normal, tangential{};
  const V along_x = length * (nx * normal - ny * tangential), along_y = length * (ny * normal + nx * tangential);
  for (int k = 0; k < group.faces; ++k) {
    const int first = group.left[k], second = group.right[k];
    if constexpr (tracers) {
      const int s = group.segment[k];
      if (out.hc) out.hc[s] = {left_h[k], right_h[k]};
      if (out.fluxte) out.fluxte[s] = 0.0;
    }
    out.x_momentum[first] -= along_x[k];
    out.y_momentum[first] -= along_y[k];
    out.x_momentum[second] += along_x[k];
    out.y_momentum[second] += along_y[k];
  }
  return true;
}

/// Whether the surface is level across every face of the group, its rise along each a zero, and the nodal gradients
/// of the surface at their ends no steeper than `in.steepest_gradient`, or finite where `in.finite_gradients` and
/// `still`, which the cells' marks tell. Each end's limited rise of the surface is then a zero: the rise by the
/// gradient of its node is no NaN, and the limiter keeps it within the zero rise along the face.
template <class V>
[[gnu::always_inline]] inline bool level_surface(const SecondOrderInputs& in, const FaceGroup<V>& group, V left_h,
                                                 V left_z, V right_h, V right_z, bool still) {
  if (any_lane(surface_along(left_h, left_z, right_h, right_z) != V{})) return false;
  // The still marks tell that the gradients are finite: without a load, the most of what the still water reads.
  if (still && in.finite_gradients) return true;
  const FlowGradients::Nodal* gradient = in.gradient;
  const auto [left_x, left_y] = FaceGroup<V>::of_pairs([&](int k) { return &gradient[group.left[k]].surface.x; });
  const auto [right_x, right_y] = FaceGroup<V>::of_pairs([&](int k) { return &gradient[group.right[k]].surface.x; });
  const V steepest = V{} + in.steepest_gradient;
  return !any_lane(~((magnitude(left_x) <= steepest) & (magnitude(left_y) <= steepest) &
                     (magnitude(right_x) <= steepest) & (magnitude(right_y) <= steepest)));
}

/// The reconstruction and the fluxes of `add_second_order_group`, of a group across a `level` surface or not.
template <class V, bool tracers, bool level>
[[gnu::always_inline]] inline void add_reconstructed_group(const SecondOrderInputs& in, const FaceGroup<V>& group,
                                                           const SecondOrderOutputs& out, const BoxDistribution& box,
                                                           FastestDrain& fastest, const DrainedEnds*& drained,
                                                           const std::array<bool, lane_count<V>>& passes,
                                                           bool at_rest) {
  constexpr int width = lane_count<V>;
  const int beyond = group.segment[0] + width;
  const CellInterfaces::Columns& face = in.face;
  const V nx = group.of_column(face.nx), ny = group.of_column(face.ny);
  const V weight = group.of_shares(face.share);  // of a shared face
  const V length = weight * group.of_column(face.length);
  // The depth and the velocities of the cells, whose fields h, u, v, z follow each other.
  static_assert(offsetof(CellState, u) == offsetof(CellState, h) + sizeof(double) &&
                offsetof(CellState, z) == offsetof(CellState, v) + sizeof(double));
  const auto [left_h, left_u] = FaceGroup<V>::of_pairs([&](int k) { return &group.a[k]->h; });
  const auto [left_v, left_z] = FaceGroup<V>::of_pairs([&](int k) { return &group.a[k]->v; });
  const auto [right_h, right_u] = FaceGroup<V>::of_pairs([&](int k) { return &group.b[k]->h; });
  const auto [right_v, right_z] = FaceGroup<V>::of_pairs([&](int k) { return &group.b[k]->v; });
  const std::array<V, 2> h{left_h, right_h}, z{left_z, right_z}, u{left_u, right_u}, v{left_v, right_v};
  const std::array<V, 2> rise = group.of_ends(in.dsz);
  const auto deep = deep_faces(h[0], z[0], h[1], z[1], rise[0], rise[1]);
  // Across a level surface neither the nodes' rises of the surface nor their shares change a depth (still water above
  // all), and only moving water needs the offsets to the middles.
  SurfaceRises<V> rises{};
  std::array<V, 2> share{};
  if constexpr (!level) {
    rises = surface_rises(in, group, h[0], z[0], h[1], z[1]);
    share = {group.of_left_nodes([&](int i) { return out.share[i]; }),
             group.of_right_nodes([&](int i) { return out.share[i]; })};
  } else if (!at_rest) {
    const auto [offset_x, offset_y] = middle_offsets(in, group);
    rises.offset_x = offset_x;
    rises.offset_y = offset_y;
  }
  // The rises of the two velocities from the left end to the middle, along the segment, in the frame of the face; the
  // right end sees their opposites.
  const V au = 0.5 * (u[1] - u[0]), av = 0.5 * (v[1] - v[0]);
  const V along_un = deep ? nx * au + ny * av : V{}, along_ut = deep ? -ny * au + nx * av : V{};
  const std::array<V, 2> area{
      deep ? weight * group.of_column(face.left_area) : V{} + std::numeric_limits<double>::infinity(),
      deep ? weight * group.of_column(face.right_area) : V{} + std::numeric_limits<double>::infinity()};
  const double half_gravity = 0.5 * box.gravity();
  // The depths of both ends and their roots first, those of the hydrostatic step among them, so that the roots run
  // beside the limiting of the velocities.
  std::array<V, 2> depth, root, un, ut, bottom, outflow;
  for (int end = 0; end < 2; ++end) {
    bottom[end] = deep ? rise[end] : V{};
    // The increment of a level surface is a zero, and so is that times the share, which is finite: the depth it gives
    // differs from this one by the sign of a zero at most, which the positive part drops.
    if constexpr (level) {
      depth[end] = positive_part(h[end] - bottom[end]);
      continue;
    }
    // A limited increment scaled by the share that its node keeps of its sign.
    const V limited = end == 0 ? rises.at_left : rises.at_right;
    // The increments of the sign that the share scales: where it is negative (or −0), the negative ones.
    const auto scaled = limited * signed_ones(share[end]) > V{};
    const V surface = deep ? (scaled ? limited * magnitude(share[end]) : limited) : V{};
    depth[end] = positive_part(h[end] + surface - bottom[end]);
  }
  // Both roots, even where the depths are equal: a test that passed over the second led the compiler to take the first
  // twice, in the lanes it kept.
  root[0] = square_roots(depth[0]);
  root[1] = square_roots(depth[1]);
  // Hydrostatic reconstruction: both ends stand on the higher bottom.
  const V step = (z[1] + bottom[1]) - (z[0] + bottom[0]);
  const V above_left = positive_part(depth[0] - positive_part(step));
  const V above_right = positive_part(depth[1] - positive_part(-step));
  // At most one end is raised: the other keeps its depth, and its root.
  const auto raised_left = step > V{}, raised_right = step < V{};
  const auto raised = raised_left | raised_right;
  const V raised_root = any_lane(raised) ? square_roots(raised_left ? above_left : above_right) : V{};
  // The water below the step presses against it, and the bottom pushes between each node and the face: what the
  // pressures take of the depths, and the roots of the moments, formed before the velocities, which then hold fewer
  // values at once.
  const std::array<V, 2> step_pressure{half_gravity * (depth[0] * depth[0] - above_left * above_left),
                                       half_gravity * (depth[1] * depth[1] - above_right * above_right)};
  const std::array<V, 2> bottom_pressure{half_gravity * bottom[0] * (depth[0] + h[0]),
                                         half_gravity * bottom[1] * (depth[1] + h[1])};
  const std::array<V, 2> moment_root{raised_left ? raised_root : root[0], raised_right ? raised_root : root[1]};
  for (int end = 0; end < 2; ++end) {
    if (at_rest) {
      un[end] = ut[end] = V{};
      outflow[end] = lane_max(V{} + least_wave_speed, box.half_width(1.0) * root[end] + V{}) * length;
      continue;
    }
    const std::array<int, width>& node = end == 0 ? group.left : group.right;
    const double sign = end == 0 ? 1.0 : -1.0;
    const FlowGradients::Nodal* gradient = in.gradient;
    const V towards_x = sign == 1.0 ? rises.offset_x : -rises.offset_x;
    const V towards_y = sign == 1.0 ? rises.offset_y : -rises.offset_y;
    static_assert(sizeof(PlaneVector) == 2 * sizeof(double));
    const auto [u_x, u_y] = FaceGroup<V>::of_pairs([&](int k) { return &gradient[node[k]].u.x; });
    const auto [v_x, v_y] = FaceGroup<V>::of_pairs([&](int k) { return &gradient[node[k]].v.x; });
    const V nodal_u = towards_x * u_x + towards_y * u_y;
    const V nodal_v = towards_x * v_x + towards_y * v_y;
    const V nodal_un = deep ? nx * nodal_u + ny * nodal_v : V{};
    const V nodal_ut = deep ? -ny * nodal_u + nx * nodal_v : V{};
    const V cell_un = u[end] * nx + v[end] * ny, cell_ut = v[end] * nx - u[end] * ny;
    const V moved_un = cell_un + lane_limit_carried(nodal_un, sign * along_un);
    const V moved_ut = cell_ut + lane_limit_carried(nodal_ut, sign * along_ut);
    // Depths are positive or +0, and so are their roots.
    const auto wet = root[end] > V{};
    un[end] = wet ? moved_un : V{};
    ut[end] = wet ? moved_ut : V{};
    const V speed = lane_max(V{} + least_wave_speed, box.half_width(1.0) * root[end] + magnitude(un[end]));
    outflow[end] = speed * length;
  }
  // The rate at which a face drains the part of a cell next to it, outflow over area, is divided out only where it
  // may be the fastest so far, or where the cell is on the boundary: seldom, and out of the way of the loop.
  add_group_drains(in, out, beyond, outflow, area, ~((h[0] <= V{}) & (h[1] <= V{})), fastest, drained);
  const BoxDistribution::LaneMoments<V> outgoing = box.moments(moment_root[0], un[0]);
  const BoxDistribution::LaneMoments<V> incoming = box.moments(moment_root[1], -un[1]);
  const V mass = outgoing.mass + -incoming.mass;
  const V tangential = mass * (mass >= V{} ? ut[0] : ut[1]);
  const V normal = outgoing.normal + incoming.normal;
  const V leaving = (normal + step_pressure[0]) + bottom_pressure[0];
  const V entering = (normal + step_pressure[1]) + bottom_pressure[1];
  const V moved = length * mass;
  const V left_x = length * (nx * leaving - ny * tangential), left_y = length * (ny * leaving + nx * tangential);
  const V right_x = length * (nx * entering - ny * tangential), right_y = length * (ny * entering + nx * tangential);
  const auto add = [&](int k) __attribute__((always_inline)) {
    const int s = group.segment[k], first = group.left[k], second = group.right[k];
    if constexpr (tracers) {
      if (out.hc) out.hc[s] = {depth[0][k], depth[1][k]};
      if (out.fluxte) out.fluxte[s] = moved[k];
    }
    out.volume[first] -= moved[k];
    out.x_momentum[first] -= left_x[k];
    out.y_momentum[first] -= left_y[k];
    out.volume[second] += moved[k];
    out.x_momentum[second] += right_x[k];
    out.y_momentum[second] += right_y[k];
  };
  // A full group whose faces all pass takes each lane at a known place in its register.
  bool every = group.faces == width;
  for (int k = 0; k < width; ++k) every = every && passes[k];
  if (every) {
    [&]<int... k>(std::integer_sequence<int, k...>) __attribute__((always_inline)) { (add(k), ...); }
    (std::make_integer_sequence<int, width>{});
    return;
  }
  for (int k = 0; k < group.faces; ++k) {
    if (passes[k]) {
      add(k);
    } else if constexpr (tracers) {
      const int s = group.segment[k];
      if (out.hc) out.hc[s] = {group.a[k]->h, group.b[k]->h};
      if (out.fluxte) out.fluxte[s] = 0.0;
    }
  }
}

/// The reconstructed states at the middle of the faces of one group, one in each lane, and their fluxes, added to the
/// balances. Every face is worked out as one deep enough for the second order, with the increments of a face left at
/// first order set to 0, so that the lanes need no branch.
template <class V, bool tracers>
[[gnu::always_inline]] inline void add_second_order_group(const SecondOrderInputs& in, const FaceGroup<V>& group,
                                                          const SecondOrderOutputs& out, const BoxDistribution& box,
                                                          FastestDrain& fastest, const DrainedEnds*& drained) {
  constexpr int width = lane_count<V>;
  // Where the faces of this group end: the faces beyond them that drain a cell on the boundary are not yet theirs.
  const int beyond = group.segment[0] + width;
  std::array<bool, width> passes{};
  bool any = false;
  for (int k = 0; k < width; ++k) {
    // Between two dry cells, where nothing moves, every flux is 0.
    passes[k] = k < group.faces && !(group.a[k]->h <= 0.0 && group.b[k]->h <= 0.0);
    any = any || passes[k];
  }
  if (!any) {
    while (drained->face < beyond) ++drained;
    if constexpr (tracers) {
      for (int k = 0; k < group.faces; ++k) {
        const int s = group.segment[k];
        if (out.hc) out.hc[s] = {group.a[k]->h, group.b[k]->h};
        if (out.fluxte) out.fluxte[s] = 0.0;
      }
    }
    return;
  }
  if (add_still_group<V, tracers>(in, group, out, box, fastest, drained)) return;
  // Where the cells and the gradients of their velocities are at rest, every velocity is a zero. Only the signs of
  // those zeros are left out, which no balance feels (they only pass zeros to the sums, never −0, or add them to
  // numbers); the discharges kept for the tracers could.
  const bool at_rest = !tracers && still_velocities(group, out);
  // Either way in a loop of its own, which keeps the values of the other out of its registers.
  const auto [left_h, left_u] = FaceGroup<V>::of_pairs([&](int k) { return &group.a[k]->h; });
  const auto [left_v, left_z] = FaceGroup<V>::of_pairs([&](int k) { return &group.a[k]->v; });
  const auto [right_h, right_u] = FaceGroup<V>::of_pairs([&](int k) { return &group.b[k]->h; });
  const auto [right_v, right_z] = FaceGroup<V>::of_pairs([&](int k) { return &group.b[k]->v; });
  (void)left_u, (void)left_v, (void)right_u, (void)right_v;
  if (level_surface(in, group, left_h, left_z, right_h, right_z, at_rest))
    add_reconstructed_group<V, tracers, true>(in, group, out, box, fastest, drained, passes, at_rest);
  else
    add_reconstructed_group<V, tracers, false>(in, group, out, box, fastest, drained, passes, at_rest);
}

/// `tracers` if the faces' reconstructed depths or discharges are kept.
/// Returns the fastest rate at which a face drains the part of a cell next to it, from `slowest` on.
template <class V, bool tracers>
[[gnu::always_inline]] inline double add_second_order_fluxes(const SecondOrderInputs& in, const SecondOrderOutputs& out,
                                                             const BoxDistribution& box, double slowest) {
  constexpr int width = lane_count<V>;
  FastestDrain fastest{slowest};
  const DrainedEnds* drained = out.boundary_ends;
  int s = 0;
  for (; s + width <= in.count; s += width)
    add_second_order_group<V, tracers>(in, FaceGroup<V>(in, s, typename FaceGroup<V>::Full{}), out, box, fastest,
                                       drained);
  if (s < in.count) add_second_order_group<V, tracers>(in, FaceGroup<V>(in, s), out, box, fastest, drained);
  return fastest.fastest;
}
template <class V>
[[gnu::always_inline]] inline double add_second_order_fluxes(const SecondOrderInputs& in, const SecondOrderOutputs& out,
                                                             const BoxDistribution& box, double slowest) {
  if (out.hc || out.fluxte) return add_second_order_fluxes<V, true>(in, out, box, slowest);
  return add_second_order_fluxes<V, false>(in, out, box, slowest);
}

[[gnu::target("avx")]] double add_second_order_fluxes_wide(const SecondOrderInputs& in, const SecondOrderOutputs& out,
                                                           const BoxDistribution& box, double slowest) {
  return add_second_order_fluxes<WideLanes>(in, out, box, slowest);
}

}  // namespace

/// The states of both ends at the middle of each face deep enough, from the increments of the surface, the bottom and
/// the velocities, and their fluxes. The increments that the triangle holding the middle gives are half the rises
/// along the segment, one of its sides, and are shared by both ends. The faces go two or four at a time, one in each
/// lane, to the bits of one after the other.
void KineticFluxes::second_order_fluxes(FluxBalance& balance) {
  limit_surface();
  const double slowest = courant_ / longest_step;
  for (const BoundaryFace& face : interfaces_.boundary) emptying_rate_[face.node] = slowest;
  const SecondOrderOutputs out{.share = share_.data(),
                               .boundary_ends = boundary_ends_.data(),
                               .still = still_.data(),
                               .rate = emptying_rate_.data(),
                               .hc = hc_.empty() ? nullptr : hc_.data(),
                               .fluxte = fluxte_.empty() ? nullptr : fluxte_.data(),
                               .volume = balance.volume.data(),
                               .x_momentum = balance.x_momentum.data(),
                               .y_momentum = balance.y_momentum.data()};
  SecondOrderInputs in = second_order_inputs(interfaces_, cells_, dsz_, gradients_);
  in.steepest_gradient = steepest_gradient_;
  in.finite_gradients = finite_gradients_;
  fastest_drain_ = wide_lanes_ ? add_second_order_fluxes_wide(in, out, box_, slowest)
                               : add_second_order_fluxes<Lanes>(in, out, box_, slowest);
}

/// No part of a cell may run empty. On the boundary the whole cell is drained besides.
double KineticFluxes::second_order_time_step() const {
  double fastest = fastest_drain_;
  for (const BoundaryFace& face : interfaces_.boundary) {
    const CellState& cell = cells_[face.node];
    const double speed = std::max(least_wave_speed, box_.half_width(cell.root_h) + std::hypot(cell.u, cell.v));
    fastest = std::max(fastest, emptying_rate_[face.node] + speed * face.length / interfaces_.area[face.node]);
  }
  return courant_ / fastest;
}

double KineticFluxes::kinetic_boundary_fluxes(FluxBalance& balance, const FlowState& state, double dt) const {
  const MeshBoundary& contour = interfaces_.mesh.boundary;
  const std::vector<double> factors = outflow_factors(
      state, contour, interfaces_.boundary, [&](const BoundaryFace& face, const FaceCondition& condition) {
        return kinetic_boundary_flux(condition, cells_[face.node].facing(face.normal), face.normal, box_).flux.mass;
      });
  const auto pass = [&](int k, const BoundaryFace& face, const FaceCondition& condition, int liquid) {
    const double factor = liquid >= 0 && liquid < std::ssize(factors) ? factors[liquid] : 1.0;
    const auto [flux, wave_speed] =
        kinetic_boundary_flux(scaled(condition, factor), cells_[face.node].facing(face.normal), face.normal, box_);
    balance.add_outflow(k, face, flux);
    if (wave_speed) dt = std::min(dt, interfaces_.dthaut[face.node] * courant_ / *wave_speed);
  };
  for (int k = 0; k < std::ssize(interfaces_.boundary); ++k) {
    const auto end = boundary_end(state, contour, k);
    if (!end) {
      pass(k, interfaces_.boundary[k], face_condition(state, k), state.boundary.numliq[k]);
      continue;
    }
    pass(k, end->liquid, end_condition(state, contour, *end, k), state.boundary.numliq[end->conditions_of]);
    const BoundaryFace& wall = end->wall;
    balance.add(wall.node,
                kinetic_boundary_flux(FaceCondition{}, cells_[wall.node].facing(wall.normal), wall.normal, box_).flux,
                wall.normal, -wall.length);
  }
  return dt;
}

}  // namespace quirval::hydro
