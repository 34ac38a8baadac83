// What follows from the size of a grain.
#pragma once

#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// D* = d (Δ g / ν²)^(1/3).
double dimensionless_diameter(double diameter, const PhysicalConstants& physics);

/// m/s: Stokes below 0.1 mm, Zanke below 1 mm, then 1.1 √(Δ g d).
double settling_velocity_law(double diameter, const PhysicalConstants& physics);

/// The Shields curve as van Rijn (1984) fits it. `coarse_limit` is its value above D* = 150.
double shields_curve(double dstar, double coarse_limit = 0.045);

/// The depth-averaged speed at which sand starts to move (van Rijn, 1984), m/s: Ucr = a log10(4 h / d90), with
/// a = 0.19 d^0.1 up to 0.5 mm and 8.5 d^0.6 above.
class CriticalVelocity {
 public:
  /// `coarse_from` is the diameter at which the second law takes over: by default, just above 0.5 mm.
  explicit CriticalVelocity(const GrainClass& grain, double coarse_from = double{0.0005F});
  double at(double depth) const { return scale_ * std::log10(4.0 * depth / d90_); }

 private:
  double scale_;
  double d90_;
};

/// A class of that diameter, m, with the settling velocity and the critical Shields parameter of these laws.
GrainClass grain_class(double diameter, const PhysicalConstants& physics = {});

}  // namespace quirval::sediment
