// The loop over the faces that does two at a time, one in each lane, for the schemes whose flux on level ground is
// written for lanes: the bits of one face after the other, in fewer instructions.
#pragma once

#include "hydro/finite_volumes/flux_balance.h"
#include "hydro/finite_volumes/lanes.h"

namespace quirval::hydro {

/// The water on one side of two faces, one in each lane, in the frame of each face.
struct LaneSides {
  Lanes h, un, ut, root_h;
};

/// Through one metre of each of two faces, as `NormalFlux`.
struct LaneFlux {
  Lanes mass, normal, tangential;
};

/// Adds `level_flux(left, right)`, a `LaneFlux`, of every face but those between two cells that `passes_none` finds to
/// pass nothing, after the hydrostatic reconstruction of both sides: the sides stand on the higher bottom and keep
/// their surface, and the water below a step presses against it. Unless `discharges` is empty, it gets what each face
/// passes from left to right, m³/s (0 on the faces left out). The same as `add_interface_fluxes` with
/// `hydrostatic_flux`, to the bit.
template <class PassesNone, class LevelFlux>
[[gnu::flatten]] void add_hydrostatic_fluxes_in_pairs(FluxBalance& balance, const CellInterfaces& interfaces,
                                                      std::span<const CellState> states, double gravity,
                                                      PassesNone passes_none, LevelFlux level_flux,
                                                      std::span<double> discharges) {
  const CellInterfaces::Columns face = interfaces.columns();
  const CellState* cells = states.data();
  double* fluxte = discharges.empty() ? nullptr : discharges.data();
  double *volume = balance.volume.data(), *x_momentum = balance.x_momentum.data(),
         *y_momentum = balance.y_momentum.data();
  const double half_gravity = 0.5 * gravity;
  const int count = interfaces.face_count();
  const auto length_of = [&](int s) { return face.share ? face.share[s] * face.length[s] : face.length[s]; };
  for (int s = 0; s < count; s += 2) {
    // An odd last face goes in both lanes, and is added once.
    const int t = s + 1 < count ? s + 1 : s;
    const std::array<int, 2> left{face.left[s], face.left[t]}, right{face.right[s], face.right[t]};
    const std::array<const CellState*, 2> a{&cells[left[0]], &cells[left[1]]}, b{&cells[right[0]], &cells[right[1]]};
    const std::array<bool, 2> passes{!passes_none(*a[0], *b[0]), t != s && !passes_none(*a[1], *b[1])};
    if (!passes[0] && !passes[1]) {
      if (fluxte) fluxte[s] = fluxte[t] = 0.0;
      continue;
    }
    const auto lanes = [](const std::array<const CellState*, 2>& of, double CellState::*field) {
      return Lanes{of[0]->*field, of[1]->*field};
    };
    const Lanes nx{face.nx[s], face.nx[t]}, ny{face.ny[s], face.ny[t]}, length{length_of(s), length_of(t)};
    const Lanes left_h = lanes(a, &CellState::h), right_h = lanes(b, &CellState::h);
    const Lanes left_z = lanes(a, &CellState::z), right_z = lanes(b, &CellState::z);
    const Lanes left_u = lanes(a, &CellState::u), left_v = lanes(a, &CellState::v);
    const Lanes right_u = lanes(b, &CellState::u), right_v = lanes(b, &CellState::v);
    const auto raise_left = right_z > left_z, raise_right = left_z > right_z;
    const Lanes raised_left = positive_part(left_h - (right_z - left_z));
    const Lanes raised_right = positive_part(right_h - (left_z - right_z));
    const LaneSides above_left{.h = raise_left ? raised_left : left_h,
                               .un = left_u * nx + left_v * ny,
                               .ut = left_v * nx - left_u * ny,
                               .root_h = raise_left ? square_roots(raised_left) : lanes(a, &CellState::root_h)};
    const LaneSides above_right{.h = raise_right ? raised_right : right_h,
                                .un = right_u * nx + right_v * ny,
                                .ut = right_v * nx - right_u * ny,
                                .root_h = raise_right ? square_roots(raised_right) : lanes(b, &CellState::root_h)};
    const LaneFlux flux = level_flux(above_left, above_right);
    const Lanes leaving = flux.normal + half_gravity * (left_h * left_h - above_left.h * above_left.h);
    const Lanes entering = flux.normal + half_gravity * (right_h * right_h - above_right.h * above_right.h);
    const Lanes moved = length * flux.mass, tangential = flux.tangential;
    const Lanes left_x = length * (nx * leaving - ny * tangential), left_y = length * (ny * leaving + nx * tangential);
    const Lanes right_x = length * (nx * entering - ny * tangential);
    const Lanes right_y = length * (ny * entering + nx * tangential);
    for (const int lane : {0, 1}) {
      if (lane == 1 && t == s) break;
      if (fluxte) fluxte[lane == 0 ? s : t] = passes[lane] ? moved[lane] : 0.0;
      if (!passes[lane]) continue;
      volume[left[lane]] -= moved[lane];
      x_momentum[left[lane]] -= left_x[lane];
      y_momentum[left[lane]] -= left_y[lane];
      volume[right[lane]] += moved[lane];
      x_momentum[right[lane]] += right_x[lane];
      y_momentum[right[lane]] += right_y[lane];
    }
  }
}

}  // namespace quirval::hydro
