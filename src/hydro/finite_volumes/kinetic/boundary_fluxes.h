// The kinetic flux through a boundary face.
#pragma once

#include <optional>

#include "hydro/finite_volumes/boundary_states.h"
#include "hydro/finite_volumes/kinetic/half_fluxes.h"

namespace quirval::hydro {

struct KineticBoundaryFlux {
  NormalFlux flux = {};                   ///< outward
  std::optional<double> wave_speed = {};  ///< of the outer state, m/s, where there is one to bound the time step
};

/// The outgoing particles of the cell, and the incoming ones of an outer state that meets the conditions.
KineticBoundaryFlux kinetic_boundary_flux(const FaceCondition& condition, const SideState& inside,
                                          const PlaneVector& normal, const BoxDistribution& box);

}  // namespace quirval::hydro
