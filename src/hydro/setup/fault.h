// The uplift of the sea floor by slip on a rectangular fault in an elastic half-space, after Okada (1985).
#pragma once

#include <array>
#include <span>

#include "frame/numerics/mercator.h"

namespace quirval::hydro {

/// A fault in its own frame: x along the strike, y up the dip, the origin above the middle of its lower edge.
struct FaultPlane {
  double length = 0.0;       ///< m
  double width = 0.0;        ///< down the dip, m
  double lower_depth = 0.0;  ///< of its lower edge, m
  double dip = 0.0;          ///< rad
};

/// The vertical displacement of the surface at (x, y) for a unit slip, with Poisson's ratio 1/4.
double strike_slip_uplift(const FaultPlane& fault, double x, double y);
double dip_slip_uplift(const FaultPlane& fault, double x, double y);

/// Adds the uplift to the depths of a mesh in Mercator coordinates. The parameters are the depth of the upper edge, the
/// length, the width and the slip, m; the strike, the dip, the rake, the latitude and the longitude of the epicentre,
/// degrees; and the size of the area of influence.
void fault_displacement_init(std::span<double> h, std::span<const double> x, std::span<const double> y,
                             const std::array<double, 10>& parameters, const GeographicOrigin& origin);

}  // namespace quirval::hydro
