// A flow state on a small mesh, for calling the parts of the step directly.
#pragma once

#include "hydro/setup/flow_state.h"
#include "hydro/setup/initial_state.h"
#include "library/objects/vector_ops.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {

/// Still water, 2 m deep, between walls, with a time step of 0.5 s.
struct SmallFlow {
  explicit SmallFlow(const hydro::FlowSettings& chosen = {}, const Rectangle& rectangle = {})
      : settings(chosen), mesh(rectangle_mesh(rectangle)), state(hydro::allocate_flow_state(settings, mesh)) {
    state.masses = hydro::masbas2d(mesh);
    state.clock = {.step_counter = 1, .flow_time_step = 0.5};
    for (Vector* depth : {&state.flow.h, &state.flow.hn, &state.flow.hprop}) depth->fill(2.0);
  }

  /// Calls `visit(k)` for the boundary points with this abscissa.
  void along(double x, const auto& visit) const {
    for (int k = 0; k < mesh.npbound; ++k)
      if (mesh.x[mesh.boundary.nbor[k]] == x) visit(k);
  }

  void open(double x, BoundaryType depth, BoundaryType velocity) {
    along(x, [&](int k) {
      state.boundary.lihbor[k] = depth;
      state.boundary.liubor[k] = state.boundary.livbor[k] = velocity;
      state.boundary.numliq[k] = state.boundary.liquid_boundary_count;
    });
    ++state.boundary.liquid_boundary_count;
  }

  hydro::FlowSettings settings;
  FeMesh mesh;
  hydro::FlowState state;
};

}  // namespace quirval::test
