// From the rows of the boundary-conditions file to the boundary arrays of the flow.
#pragma once

#include <span>

#include "hydro/setup/flow_state.h"
#include "library/mesh/boundary_file.h"

namespace quirval::hydro {

/// The file has one tracer column, which every tracer takes.
void store_boundary_rows(FlowState& state, std::span<const BoundaryRow> rows);

/// Gives the middles of quadratic boundary segments the types and the values that follow from their ends.
void complim(FlowState& state, const FeMesh& mesh);

/// At a liquid point next to a wall, the normal becomes that of its liquid segment.
void cornor(MeshBoundary& boundary, std::span<const BoundaryType> lihbor);

}  // namespace quirval::hydro
