// What points are traced along, and for how long.
#pragma once

#include <span>

#include "library/objects/vector.h"

namespace quirval {

/// Characteristics go backward in time, particles forward.
enum class TracingDirection { backward = -1, forward = 1 };

/// A motion in the plane. The velocity is linear, quasi-bubble or quadratic, as `u` says.
struct TriangleTracing {
  const Vector& u;  ///< m/s
  const Vector& v;
  double dt = 0.0;  ///< s
  TracingDirection direction = TracingDirection::backward;
  /// Neighbours (triangle, side) to use in place of the mesh's own: `IFAMAS` when elements are masked.
  const IntVector* ifabor = nullptr;
  bool stochastic = false;       ///< adds a random walk of diffusivity `visc` / 0.72
  const Vector* visc = nullptr;  ///< m²/s, at the vertices
};

/// What the third coordinate of a point in a prism is.
enum class ThirdAxis {
  elevation,  ///< its height, m
  sigma,      ///< a transformed height, the same all over a plane
  periodic,   ///< a direction: the last layer closes on the first plane, and walls absorb what meets them
};

/// The planes on which a triangle mesh is repeated. A field holds point after point, then plane after plane, then
/// frequency after frequency.
struct PrismGrid {
  ThirdAxis axis = ThirdAxis::periodic;
  int nplan = 0;
  /// The coordinate of each plane, unless the axis is the elevation. A periodic axis has one more: the first plus the
  /// period.
  std::span<const double> levels{};
  std::span<const double> elevations{};   ///< of every point of every plane, m; not for a periodic axis
  std::span<const double> frequencies{};  ///< two or more give a periodic grid a fourth axis

  bool ya4d() const { return axis == ThirdAxis::periodic && !frequencies.empty(); }
  int plane_above(int layer) const { return layer + 1 == nplan ? 0 : layer + 1; }
};

/// What lies beyond the bottom or the top of a prism, besides `solid_side`. Any other code is an open plane.
inline constexpr int layer_beyond = 1;
inline constexpr int layer_beyond_with_plane_velocity = 2;  ///< the sub-step ends with the velocity of the plane

/// A motion through prisms.
struct PrismTracing {
  PrismGrid grid{};
  std::span<const double> vel_x{};  ///< m/s
  std::span<const double> vel_y{};  ///< m/s
  std::span<const double> vel_z{};  ///< vertical velocity, m/s, or turning rate on a periodic axis, rad/s
  std::span<const double> vel_f{};  ///< rate of change of the frequency, Hz/s, if there is a fourth axis
  double dt = 0.0;                  ///< s
  TracingDirection direction = TracingDirection::backward;
  /// Neighbours to use in place of the mesh's own: (triangle, side) on a periodic axis. Otherwise (prism, face):
  /// the triangle across each of the faces 0 to 2, then the codes of the bottom and the top. Without it the bed and the
  /// surface are closed.
  const IntVector* ifabor = nullptr;
};

}  // namespace quirval
