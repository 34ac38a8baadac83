// In a mixture, the fine grains hide among the coarse ones, which stand out.
#pragma once

#include "sediment/setup/sediment_settings.h"

namespace quirval::sediment {

/// The hiding factor of a class at every point, from the mean diameter of the active layer. Stops at a formula that is
/// unknown, or that belongs to one transport formula.
void bedload_hiding_factor(Vector& hiding, const Vector& acladm, HidingFormula formula, const GrainClass& grain);

}  // namespace quirval::sediment
