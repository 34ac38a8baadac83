// The drag of rigid stems that pierce the surface, in a square array.
#pragma once

#include <array>
#include <optional>

namespace quirval::hydro {

struct Stems {
  double dp = 0.0;  ///< diameter, m
  double sp = 0.0;  ///< spacing, m
};

/// The drag coefficient of a lone cylinder of diameter `dp`, m.
double cylinder_drag_coefficient(double speed, double dp);

struct CubicRoots {
  int count = 0;  ///< 1 or 3
  std::array<double, 3> values = {};
};

/// The real roots of a x³ + b x² + c x + d.
CubicRoots cubic_roots(double a, double b, double c, double d);

/// Half of what the stems add to CF: CD · dp · h / (2 sp²). Nothing if the iteration on the drag coefficient CD fails.
std::optional<double> vegetation_friction(double speed, double depth, double bottom_cf, double gravity, Stems stems);

}  // namespace quirval::hydro
