// The weighted average flux (Toro, 2001): the mean over the Riemann fan, limited by the jumps further upwind.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "frame/stop.h"
#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/finite_volumes/riemann/hllc.h"

namespace quirval::hydro {

enum class WafLimiter { unbounded = 1, van_albada = 2, van_leer = 3, minmod = 4, superbee = 5 };

/// The weight of a wave: 1 is upwind, |courant| is second order. `ratio` is the upwind jump over the local one.
inline double waf_limiter(WafLimiter limiter, double ratio, double courant) {
  const auto weight = [&](double slope) { return ratio <= 0.0 ? 1.0 : 1.0 - (1.0 - std::abs(courant)) * slope; };
  switch (limiter) {
    case WafLimiter::unbounded: return weight(ratio);
    case WafLimiter::van_albada: return weight(ratio * (1.0 + ratio) / (1.0 + ratio * ratio));
    case WafLimiter::van_leer: return weight(2.0 * ratio / (1.000000000001 + ratio));
    case WafLimiter::minmod: return weight(std::min(1.0, ratio));
    case WafLimiter::superbee: return weight(std::max(std::min(1.0, 2.0 * ratio), std::min(2.0, ratio)));
  }
  fail("INVALID LIMITER FOR WAF SCHEME");
}

/// What the flux needs besides the two sides.
struct WafStencil {
  SideState far_left, far_right;
  double dt_over_dx = 0.0;  ///< s/m, over the width of the cells that the waves cross
};

inline NormalFlux waf_flux(const SideState& left, const SideState& right, const WafStencil& stencil, double gravity) {
  WaveSpeeds speeds = wave_speeds(left, right, std::sqrt(gravity));
  const NormalFlux middle = hllc_flux(left, right, speeds, gravity);
  if (right.h <= single_dry_depth) speeds.contact = speeds.right;

  // The share of the face that lies on the left of a wave, judged by the jumps of one quantity.
  const auto left_share = [&](double speed, double SideState::*value) {
    const double upwind = speed > 0.0 ? left.*value - stencil.far_left.*value : stencil.far_right.*value - right.*value;
    const double ratio = upwind / (right.*value - left.*value + single_dry_depth);
    // A wave never crosses more than the cell in a step: the limiter's weights hold for Courant numbers up to 1.
    const double weight = waf_limiter(WafLimiter::minmod, ratio, std::clamp(stencil.dt_over_dx * speed, -1.0, 1.0));
    return 0.5 * (1.0 + (speed < 0.0 ? -weight : weight));
  };
  const double first = left_share(speeds.left, &SideState::h), last = left_share(speeds.right, &SideState::h);
  NormalFlux flux =
      first * physical_flux(left, gravity) + (last - first) * middle + (1.0 - last) * physical_flux(right, gravity);
  const double contact = left_share(speeds.contact, &SideState::ut);
  flux.tangential = (contact * left.ut + (1.0 - contact) * right.ut) * flux.mass;
  return flux;
}

/// For each segment, the neighbour of each end that best prolongs it; the other end if there is none.
std::vector<std::array<int, 2>> seg_neighbors(const CellInterfaces& interfaces);

/// The distance from the face's left point to its right one along its normal, m: the width of the cells that a wave
/// crosses from one point to the other, over which the Courant numbers of the weights are taken. The cells'
/// characteristic lengths, their areas over their perimeters, are about a quarter of it on a mesh of squares cut in
/// two: over them every wave would seem four times as fast as it is, the weights would stay near those of the upwind
/// flux, and the flux would spread a long wave as a scheme of the first order does.
inline double face_width(const FeMesh& mesh, const Interface& face) {
  const auto [left, right] = face.node;
  return (mesh.x[right] - mesh.x[left]) * face.normal.x + (mesh.y[right] - mesh.y[left]) * face.normal.y;
}

}  // namespace quirval::hydro
