// The kinetic description of the flow (Audusse and Bristeau, 2005): water of depth h is a crowd of particles whose
// normal velocities are spread evenly over un ± √(1.5 g h). A face passes those of each side that move towards it.
#pragma once

#include "hydro/finite_volumes/lanes.h"
#include "hydro/finite_volumes/normal_frame.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace quirval::hydro {

class BoxDistribution {
 public:
  explicit BoxDistribution(double gravity)
      : gravity_(gravity), spread_(std::sqrt(1.5 * gravity)), density_(0.25 / spread_) {}

  double gravity() const { return gravity_; }
  /// Half the width of the box, m/s.
  double half_width(double root_h) const { return spread_ * root_h; }

  /// The volume and the normal momentum of the particles that move along the normal.
  NormalFlux outgoing(const SideState& side) const { return moments(side.root_h, side.un); }
  /// The same of those that move against it.
  NormalFlux incoming(const SideState& side) const {
    const NormalFlux mirrored = moments(side.root_h, -side.un);
    return {-mirrored.mass, mirrored.normal};
  }

  /// The flux on level ground. The tangential velocity goes with the water.
  NormalFlux flux(const SideState& left, const SideState& right) const {
    NormalFlux sum = outgoing(left) + incoming(right);
    sum.tangential = sum.mass * (sum.mass >= 0.0 ? left.ut : right.ut);
    return sum;
  }

  template <class V>
  struct LaneMoments {
    V mass, normal;
  };
  /// The moments of `outgoing` of some sides at once, one in each lane, to the bit.
  template <class V>
  [[gnu::always_inline]] LaneMoments<V> moments(V root_h, V un) const {
    const V c = spread_ * root_h, high = at_least_zero(un + c), low = at_least_zero(un - c);
    const V weight = density_ * root_h * (high - low);
    return {weight * (high + low), (2.0 / 3.0) * weight * (high * high + high * low + low * low)};
  }

 private:
  /// ∫ (ξ, ξ²) h / (2c) dξ over the positive part of [un − c, un + c].
  NormalFlux moments(double root_h, double un) const {
    const double c = half_width(root_h), high = std::max(un + c, 0.0), low = std::max(un - c, 0.0);
    const double weight = density_ * root_h * (high - low);
    return {weight * (high + low), (2.0 / 3.0) * weight * (high * high + high * low + low * low)};
  }

  double gravity_;
  double spread_;   ///< √(1.5 g)
  double density_;  ///< h / (4c) over √h
};

}  // namespace quirval::hydro

#pragma GCC diagnostic pop
