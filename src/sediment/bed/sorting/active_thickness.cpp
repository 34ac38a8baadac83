/*
 * Gives the active layer its thickness by the formula chosen in the settings, or the constant
 * `elay0`, with the finest diameter as the lower bound. The searches through the classes and that
 * bound rely on ascending diameters. The thickness does not check this itself, so
 * `require_ascending_classes` has to come first.
 */
#include "sediment/bed/sorting/active_thickness.h"

#include <algorithm>
#include <cmath>

#include "frame/numerics/constants.h"
#include "frame/stop.h"
#include "sediment/bed/sorting/profile.h"
#include "sediment/setup/grain_laws.h"

namespace quirval::sediment {
namespace {

/// The coarsest class that makes up a hundredth of the layer.
double largest_diameter(std::span<const double> fractions, std::span<const GrainClass> classes) {
  // Runs from the coarse end, so the first hit is the coarsest class.
  for (std::size_t grain = classes.size(); grain-- > 0;)
    if (fractions[grain] >= 0.01) return classes[grain].diameter;
  return 0.0;
}

double diameter_90(std::span<const double> fractions, std::span<const GrainClass> classes) {
  double finer = fractions[0];
  if (finer >= 0.9) return classes[0].diameter;
  for (std::size_t grain = 1; grain < classes.size(); ++grain) {
    // With fractions 0.5, 0.3 and 0.2 of 0.2, 0.5 and 1 mm, 0.8 is finer than the last class, so
    // the result lies halfway from 0.5 to 1 mm, at 0.75 mm. The fraction divided by is above 0,
    // since it lifts the sum from below 0.9.
    if (finer + fractions[grain] >= 0.9)
      return std::lerp(classes[grain - 1].diameter, classes[grain].diameter, (0.9 - finer) / fractions[grain]);
    finer += fractions[grain];
  }
  return 0.0;
}

double formula_thickness(std::span<const double> fractions, double tob, const SedimentSettings& settings) {
  const PhysicalConstants& physics = settings.physics;
  const double d50 = mean_diameter(fractions, settings.classes), solid_share = 1.0 - settings.bed.porosity;
  const double unit_weight = (physics.sediment_density - physics.water_density) * physics.gravity;
  const double shields = tob / (unit_weight * d50);
  // At least 1, so that the square root in the saltation height gets no negative number.
  const auto mobility = [&] {
    return std::max(shields / shields_curve(dimensionless_diameter(d50, physics), 0.055), 1.0);
  };

  switch (static_cast<ActiveLayerFormula>(settings.sorting.alt_formula)) {
    case ActiveLayerFormula::coarsest_grains: return 5.0 * largest_diameter(fractions, settings.classes);
    case ActiveLayerFormula::friction:
      return 2.0 * tob / (unit_weight * std::tan(settings.bed.friction_angle * radians_per_degree) * solid_share);
    case ActiveLayerFormula::saltation_height:
      return 0.3 * d50 * std::sqrt(mobility() - 1.0) * std::pow(dimensionless_diameter(d50, physics), 0.7);
    // Below the threshold the clamp gives 0; a negative base with this exponent would give NaN.
    case ActiveLayerFormula::excess_shields: return 5.0 * d50 * std::pow(std::max(shields - 0.0549, 0.0), 0.56);
    case ActiveLayerFormula::mobile_d90: return mobility() * diameter_90(fractions, settings.classes) / solid_share;
    case ActiveLayerFormula::mean_grains: return 3.0 * d50;
  }
  return settings.bed.elay0;
}

}  // namespace

void require_ascending_classes(std::span<const GrainClass> classes) {
  // Equal diameters count as a fault too.
  if (std::ranges::adjacent_find(classes, std::greater_equal(), &GrainClass::diameter) != classes.end())
    fail("STOPPING!!!! GRAIN CLASSES HAVE TO BE IN ASCENDING ORDER!!! FOR DYNAMIC ALT");
}

double cvsp_dynamic_alt(std::span<const double> fractions, double tob, const SedimentSettings& settings) {
  return std::max(settings.classes[0].diameter, formula_thickness(fractions, tob, settings));
}

}  // namespace quirval::sediment
