// The choice among the transport formulas.
#pragma once

#include "sediment/bedload/formulas/formula_inputs.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// What belongs to the class whose transport is computed, besides the state.
struct ClassFactors {
  int grain = 0;
  const Vector& hiding;
  const Vector& coefpn;
};

/// Writes the norm of the bedload of a class, weighted by its share of the active layer and by its hiding factor. A
/// suspended part goes to the norm of the class's suspension and, in a run without suspension, is added to the bedload
/// too. Stops at a formula that does not exist or cannot be used.
void bedload_formula(SedimentState& state, const GrainConstants& constants, const ClassFactors& factors);

}  // namespace quirval::sediment
