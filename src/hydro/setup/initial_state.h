// The state from which a flow computation starts.
#pragma once

#include <functional>
#include <span>

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

LumpedMasses masbas2d(const FeMesh& mesh);

/// Smooths the bottom, whatever its discretisation, as a linear field.
void corfon(Vector& zf, int smoothings, const Vector* maskel, const FeMesh& mesh);

/// Sets the velocities, the depth, the tracers and the viscosity as the steering file asks. The depth may be negative
/// over dry land. `tidal_start` is called if the state is to come from a tidal database, with the surface at level 0.
void condin(FlowState& state, const FlowSettings& settings, const FeMesh& mesh,
            const std::function<void()>& tidal_start);

void boundary_celerity(BoundaryValues& boundary, const Vector& h, double gravity, const FeMesh& mesh);

/// Supplies what a previous computation lacked; `found` has one entry for each output row. Returns whether it held both
/// k and ε.
bool rescue(FlowState& state, const FlowSettings& settings, const std::vector<bool>& found,
            std::span<const double> free_surface);

}  // namespace quirval::hydro
