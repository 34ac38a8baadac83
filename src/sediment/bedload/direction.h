// Where bedload goes: with the current, down the slopes, and towards the inside of bends.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// Of one class, at every point.
struct TransportDirection {
  explicit TransportDirection(const FeMesh& mesh);

  Vector calfa, salfa;  ///< cosine and sine of the direction
  Vector coefpn;        ///< slope coefficient: of the discharge with Koch and Flokstra, of the threshold with Soulsby
};

/// The gradient of a linear field, averaged at the points over the wet elements.
struct NodalGradient {
  explicit NodalGradient(const FeMesh& mesh);
  void compute(const Vector& field, const SedimentState& state, const FeMesh& mesh);

  Vector x, y;
};

/// The direction of (u, v), or of the x axis where the water is at rest, and a slope coefficient of 1.
void follow_current(TransportDirection& direction, const Vector& u, const Vector& v);

/// Turns `current` down the slope for grains of that diameter, m, and sets the slope coefficient. Points of open
/// boundaries keep `current`.
void bedload_effpnt(TransportDirection& direction, const TransportDirection& current, const NodalGradient& bed_slope,
                    double diameter, const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

/// Adds the stress of the helical flow in a bend, whose curvature shows in the slope of the surface across the current.
/// The slope coefficient becomes the resultant stress over that of the current.
void secondary_current_deviation(TransportDirection& direction, const NodalGradient& surface_slope,
                                 const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh);

}  // namespace quirval::sediment
