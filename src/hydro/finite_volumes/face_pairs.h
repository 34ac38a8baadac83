// The loop over the faces that does two or four at a time, one in each lane, for the schemes whose flux on level ground
// is written for lanes: the bits of one face after the other, in fewer instructions.
#pragma once

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/finite_volumes/lanes.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {

/// The water on one side of some faces, one in each lane, in the frame of each face.
template <class V>
struct LaneSides {
  V h, un, ut, root_h;
};

/// Through one metre of each of some faces, as `NormalFlux`.
template <class V>
struct LaneFlux {
  V mass, normal, tangential;
};

/// Adds `level_flux(left, right)`, a `LaneFlux<V>`, of every face but those between two cells that `passes_none` finds
/// to pass nothing, after the hydrostatic reconstruction of both sides: the sides stand on the higher bottom and keep
/// their surface, and the water below a step presses against it. Unless `discharges` is empty, it gets what each face
/// passes from left to right, m³/s (0 on the faces left out). The same as `add_interface_fluxes` with
/// `hydrostatic_flux`, to the bit.
template <class V, class PassesNone, class LevelFlux>
[[gnu::always_inline]] inline void add_hydrostatic_fluxes_in_lanes(FluxBalance& balance,
                                                                   const CellInterfaces& interfaces,
                                                                   std::span<const CellState> states, double gravity,
                                                                   PassesNone passes_none, LevelFlux level_flux,
                                                                   std::span<double> discharges) {
  constexpr int width = lane_count<V>;
  const CellInterfaces::Columns face = interfaces.columns();
  const CellState* cells = states.data();
  double* fluxte = discharges.empty() ? nullptr : discharges.data();
  double *volume = balance.volume.data(), *x_momentum = balance.x_momentum.data(),
         *y_momentum = balance.y_momentum.data();
  const double half_gravity = 0.5 * gravity;
  const int count = interfaces.face_count();
  // A last group that the faces do not fill repeats its last face, which is added once.
  const auto add_group = [&]<bool last>(int s) {
    std::array<int, width> segment{}, left{}, right{};
    std::array<const CellState*, width> a{}, b{};
    std::array<bool, width> passes{};
    bool any = false;
    for (int k = 0; k < width; ++k) {
      segment[k] = last ? std::min(s + k, count - 1) : s + k;
      left[k] = face.left[segment[k]];
      right[k] = face.right[segment[k]];
      a[k] = &cells[left[k]];
      b[k] = &cells[right[k]];
      passes[k] = (!last || s + k < count) && !passes_none(*a[k], *b[k]);
      any = any || passes[k];
    }
    const int faces = last ? count - s : width;
    if (!any) {
      if (fluxte)
        for (int k = 0; k < faces; ++k) fluxte[s + k] = 0.0;
      return;
    }
    const auto lanes = [](const std::array<const CellState*, width>& of, double CellState::*field) {
      return gathered<V>([&](int k) { return of[k]->*field; });
    };
    const V nx = gathered<V>([&](int k) { return face.nx[segment[k]]; });
    const V ny = gathered<V>([&](int k) { return face.ny[segment[k]]; });
    const V length = gathered<V>([&](int k) {
      const int t = segment[k];
      return face.share ? face.share[t] * face.length[t] : face.length[t];
    });
    const V left_h = lanes(a, &CellState::h), right_h = lanes(b, &CellState::h);
    const V left_z = lanes(a, &CellState::z), right_z = lanes(b, &CellState::z);
    const V left_u = lanes(a, &CellState::u), left_v = lanes(a, &CellState::v);
    const V right_u = lanes(b, &CellState::u), right_v = lanes(b, &CellState::v);
    const auto raise_left = right_z > left_z, raise_right = left_z > right_z;
    const V raised_left = positive_part(left_h - (right_z - left_z));
    const V raised_right = positive_part(right_h - (left_z - right_z));
    // At most one side of a face is raised: one root serves both. Still water over a step raises it mostly to the
    // very depth of the other side, whose root is known: then there is no root to wait for.
    const V left_root = lanes(a, &CellState::root_h), right_root = lanes(b, &CellState::root_h);
    const V raised = raise_left ? raised_left : raised_right, other = raise_left ? right_h : left_h;
    const auto known = ~(raise_left | raise_right) | ((raised == other) & (other > V{}));
    const V raised_root = any_lane(~known) ? square_roots(raised) : raise_left ? right_root : left_root;
    const LaneSides<V> above_left{.h = raise_left ? raised_left : left_h,
                                  .un = left_u * nx + left_v * ny,
                                  .ut = left_v * nx - left_u * ny,
                                  .root_h = raise_left ? raised_root : left_root};
    const LaneSides<V> above_right{.h = raise_right ? raised_right : right_h,
                                   .un = right_u * nx + right_v * ny,
                                   .ut = right_v * nx - right_u * ny,
                                   .root_h = raise_right ? raised_root : right_root};
    const LaneFlux<V> flux = level_flux(above_left, above_right);
    const V leaving = flux.normal + half_gravity * (left_h * left_h - above_left.h * above_left.h);
    const V entering = flux.normal + half_gravity * (right_h * right_h - above_right.h * above_right.h);
    const V moved = length * flux.mass, tangential = flux.tangential;
    const V left_x = length * (nx * leaving - ny * tangential), left_y = length * (ny * leaving + nx * tangential);
    const V right_x = length * (nx * entering - ny * tangential), right_y = length * (ny * entering + nx * tangential);
    for (int k = 0; k < faces; ++k) {
      if (fluxte) fluxte[s + k] = passes[k] ? moved[k] : 0.0;
      if (!passes[k]) continue;
      volume[left[k]] -= moved[k];
      x_momentum[left[k]] -= left_x[k];
      y_momentum[left[k]] -= left_y[k];
      volume[right[k]] += moved[k];
      x_momentum[right[k]] += right_x[k];
      y_momentum[right[k]] += right_y[k];
    }
  };
  int s = 0;
  for (; s + width <= count; s += width) add_group.template operator()<false>(s);
  if (s < count) add_group.template operator()<true>(s);
}

}  // namespace quirval::hydro

#pragma GCC diagnostic pop
