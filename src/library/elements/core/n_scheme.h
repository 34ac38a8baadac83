// What the distributive schemes N and PSI share: how the flow through one triangle links its three points.
#pragma once

#include "library/elements/core/cells.h"

namespace quirval::forms {

/// k_i = area · (ū, v̄) · ∇L_i, with the mean of the three velocities. They sum to 0, and are positive downstream.
inline Field<linear> inflow_coefficients(const Triangle& cell, const Field<linear>& u, const Field<linear>& v) {
  const double half_u = u.sum() * (1.0 / 6), half_v = v.sum() * (1.0 / 6);
  return tabulate<Field<linear>>([&](int i) { return half_u * cell.gx[i] + half_v * cell.gy[i]; });
}

/// What point i receives from point j in the N scheme: never negative.
inline double n_weight(const Field<linear>& k, int i, int j) { return std::max(0.0, std::min(k[i], -k[j])); }

/// The local number of point i of the third of a quasi-bubble triangle that lies on `side`: its ends, then the centre.
constexpr int point_of_third(int side, int i) { return i < 2 ? (side + i) % 3 : 3; }

inline Field<linear> on_third(int side, const Field<quasi_bubble>& f) {
  return tabulate<Field<linear>>([&](int i) { return f[point_of_third(side, i)]; });
}

/// The inflow coefficients of that third. With m the opposite vertex, its shape functions are L_k − L_m and 3 L_m.
inline Field<linear> inflow_coefficients(const Triangle& cell, int side, const Field<quasi_bubble>& u,
                                         const Field<quasi_bubble>& v) {
  const auto k = inflow_coefficients(cell, on_third(side, u), on_third(side, v));
  const double opposite = k[(side + 2) % 3];
  return {{(k[side] - opposite) * (1.0 / 3), (k[(side + 1) % 3] - opposite) * (1.0 / 3), opposite}};
}

}  // namespace quirval::forms
