// The time step of the finite volumes.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "hydro/finite_volumes/cell_interfaces.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// No time step is computed from a slower wave, m/s.
inline constexpr double least_wave_speed = 0.01;

bool is_kinetic(FiniteVolumeScheme scheme);

/// The points that let a discharge in, and the depth at which it enters: a step over which the discharge rises must
/// stay within the waves of the water that enters, though none has entered yet.
struct EnteringWater {
  std::vector<std::pair<int, int>> points;  ///< node, liquid boundary
  /// m: the critical depth of the largest discharge that a liquid boundary takes in up to a time.
  std::function<double(int boundary, double until)> critical_depth;
};

/// The Courant time step for the depths `h` and the present velocities, cut so as not to pass the end time. If the
/// step is fixed, `fixed_step` is checked and returned.
double caldt(double fixed_step, std::span<const double> h, const FlowState& state, const FlowSettings& settings,
             const CellInterfaces& interfaces, const EnteringWater* entering = nullptr);

}  // namespace quirval::hydro
