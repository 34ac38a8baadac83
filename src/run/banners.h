// The title with which each module opens its part of the listing.
#pragma once

namespace quirval {

void print_flow_banner();
void print_estimation_banner();
/// That of the flow, under the title of an adjoint run.
void print_adjoint_banner();
void print_sediment_banner();
void print_wave_banner();

}  // namespace quirval
