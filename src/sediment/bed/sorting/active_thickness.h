// How deep the flow stirs a sorted bed.
#pragma once

#include <span>

#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// Any other number gives the constant thickness of the steering file.
enum class ActiveLayerFormula {
  coarsest_grains = 1,
  friction = 2,  ///< the layer whose weight resists the stress
  saltation_height = 3,
  excess_shields = 4,
  mobile_d90 = 5,
  mean_grains = 6,
};

/// Stops unless the diameters increase from class to class.
void require_ascending_classes(std::span<const GrainClass> classes);

/// The thickness of the active layer, m, from its present fractions and the bed shear stress, N/m². It is at least the
/// finest diameter.
double cvsp_dynamic_alt(std::span<const double> fractions, double tob, const SedimentSettings& settings);

}  // namespace quirval::sediment
