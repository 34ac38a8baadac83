/*
 * Computes how fast wave action moves through x, y, direction and, with a fourth axis, frequency.
 * One pass gathers for each node what its directions share, a second combines this with the sine
 * and cosine of each plane, and the current is then added on top. The shared terms are scratch
 * space, overwritten at the next frequency.
 */
#include "waves/propagation/advection_field.h"

#include <cmath>

#include "frame/numerics/constants.h"
#include "waves/constants.h"

namespace quirval::waves {
namespace {

/// (1/k) ∂σ/∂h = σ / sinh 2kh, 1/s.
double depth_factor(double frequency, double kh) {
  // For large arguments sinh would overflow, and the quotient tends to 0 anyway.
  return 2.0 * kh > largest_exponent ? 0.0 : two_pi * frequency / std::sinh(2.0 * kh);
}

}  // namespace

AdvectionField::AdvectionField(const WaveSettings& settings, const SpectralGrid& grid, int npoin, bool four_d)
    : cx(static_cast<std::size_t>(npoin) * grid.nplan * (four_d ? grid.nf : 1)),
      cy(cx.size()),
      ct(cx.size()),
      cf(four_d ? cx.size() : 0),
      settings_(settings),
      grid_(grid),
      terms_(npoin) {}

void AdvectionField::advection_field_3d(const WaveMedium& medium, int jf) {
  prepare_terms(medium, jf);
  // Empty terms have no group velocity and no turning, so follow_group writes zeros here. This
  // also discards what depth_factor gave at a depth of 0, so it must stand between the two calls.
  for (int node = 0; !settings_.infinite_depth && node < std::ssize(terms_); ++node)
    if (medium.depth[node] <= settings_.min_depth) terms_[node] = {};
  follow_group(0);
}

void AdvectionField::advection_field_4d(const WaveMedium& medium, int jf) {
  prepare_terms(medium, jf);
  std::size_t bin = terms_.size() * grid_.nplan * jf;
  follow_group(bin);
  for (int plane = 0; plane < grid_.nplan; ++plane) {
    const double s = grid_.sin_theta[plane], c = grid_.cos_theta[plane];
    for (int node = 0; node < std::ssize(terms_); ++node, ++bin) {
      const RayTerms& ray = terms_[node];
      // The gradient of the current's component along the waves.
      const double along_dx = (s * medium.u_dx[node] + c * medium.v_dx[node]) * ray.per_metre_x;
      const double along_dy = (s * medium.u_dy[node] + c * medium.v_dy[node]) * ray.per_metre_y;
      cx[bin] += medium.u[node] * ray.per_metre_x;
      cy[bin] += medium.v[node] * ray.per_metre_y;
      // With waves along y (s = 0, c = 1) and v growing by 0.001 m/s per metre of x, ct falls by
      // 0.001 rad/s: the waves turn towards the slower water.
      ct[bin] -= c * along_dx - s * along_dy;
      // Assigned, not added, since follow_group leaves cf alone. A current that grows along the
      // waves lowers their frequency.
      cf[bin] = ray.depth_shift - ray.shear_shift * (s * along_dx + c * along_dy);
    }
  }
}

void AdvectionField::prepare_terms(const WaveMedium& medium, int jf) {
  constexpr double degrees_per_metre = 1.0 / (radians_per_degree * earth_radius);
  for (int node = 0; node < std::ssize(terms_); ++node) {
    const double k = medium.k(node, jf), cg = medium.cg(node, jf);
    // The assignment also resets the other terms to their defaults, which the += on turn_x and the
    // early continue below rely on.
    RayTerms& ray = terms_[node] = {.cg = cg, .shear_shift = cg * k / two_pi};
    if (settings_.spherical_coordinates) {
      ray.per_metre_x = degrees_per_metre / medium.cos_latitude[node];
      ray.per_metre_y = degrees_per_metre;
      ray.turn_x = cg * medium.tan_latitude[node] / earth_radius;
    }
    if (settings_.infinite_depth) continue;
    const double factor = depth_factor(grid_.freq[jf], k * medium.depth[node]);
    const double slope_x = medium.depth_dx[node] * ray.per_metre_x, slope_y = medium.depth_dy[node] * ray.per_metre_y;
    const double rise = settings_.forcing.tide ? medium.depth_rate[node] : 0.0;
    // Waves along x turn at the rate turn_x. Where the depth grows with y the angle, counted from
    // y towards x, increases, so they bend towards the shallow side.
    ray.turn_x += factor * slope_y;
    ray.turn_y = -factor * slope_x;
    // The bracket is the change of depth met by a moving parcel of water: what it crosses by
    // drifting over the slope plus the local rise.
    ray.depth_shift = factor * k * (medium.u[node] * slope_x + medium.v[node] * slope_y + rise) / two_pi;
  }
}

/// Fills the planes of one frequency, from the value `first` on.
void AdvectionField::follow_group(std::size_t first) {
  std::size_t bin = first;
  for (int plane = 0; plane < grid_.nplan; ++plane) {
    const double s = grid_.sin_theta[plane], c = grid_.cos_theta[plane];
    for (const RayTerms& ray : terms_) {
      cx[bin] = ray.cg * s * ray.per_metre_x;
      cy[bin] = ray.cg * c * ray.per_metre_y;
      ct[bin++] = s * ray.turn_x + c * ray.turn_y;
    }
  }
}

}  // namespace quirval::waves
