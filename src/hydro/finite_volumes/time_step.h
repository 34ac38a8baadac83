// The time step of the finite volumes.
#pragma once

#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// No time step is computed from a slower wave, m/s.
inline constexpr double least_wave_speed = 0.01;

bool is_kinetic(FiniteVolumeScheme scheme);

/// The Courant time step for the depths `h` and the present velocities, cut so as not to pass the end time. If the
/// step is fixed, `fixed_step` is checked and returned.
double caldt(double fixed_step, std::span<const double> h, const FlowState& state, const FlowSettings& settings,
             const CellInterfaces& interfaces);

}  // namespace quirval::hydro
