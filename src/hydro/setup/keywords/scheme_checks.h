// The checks of the numerical options: solvers, storage, advection, discretisations and dry land.
#pragma once

#include "hydro/setup/flow_settings.h"

namespace quirval::hydro {

void drop_unused_steps(FlowSettings& settings);
/// Sets the options that the finite volumes leave no choice in, and refuses what they do not compute.
void check_finite_volumes(FlowSettings& settings);
void settle_masking(FlowSettings& settings);
void check_solvers(const FlowSettings& settings);
void check_delwaq_schemes(const FlowSettings& settings);
void check_advection(FlowSettings& settings);
void check_discretisations(FlowSettings& settings);
void check_storage(MatrixStorage& storage);
void check_linear_system(FlowSettings& settings);
void check_implicitations(const PropagationSettings& propagation);
void check_negative_depths(const FlowSettings& settings);

}  // namespace quirval::hydro
