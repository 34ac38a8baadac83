// The variables that the flow module can write and list.
#pragma once

#include <string_view>

#include "hydro/setup/flow_settings.h"

namespace quirval::hydro {

inline constexpr int max_output_rows = 100;

/// Builds `settings.output.variables` in the order of `OutputRow` and flags the rows that the two lists of mnemonics
/// select and the run computes. Fourier results and additional variables are always written. Raises the number of
/// private arrays to what the selected rows need.
void select_output_variables(FlowSettings& settings, std::string_view graphic_variables,
                             std::string_view listing_variables);

}  // namespace quirval::hydro
