#include "hydro/finite_volumes/flux_balance.h"

#include "library/mesh/interfaces.h"

namespace quirval::hydro {

void fill_cell_states(std::span<CellState> cells, const ConservedState& state, const Vector& zf, double dry) {
  for (int i = 0; i < std::ssize(cells); ++i) cells[i] = cell_state(state.h[i], state.qu[i], state.qv[i], zf[i], dry);
}

void FluxBalance::clear() {
  for (auto* column : {&volume, &x_momentum, &y_momentum, &boundary_outflow}) std::ranges::fill(*column, 0.0);
}

void FluxBalance::complete(const FeMesh& mesh) {
  parcom_nodes({volume, x_momentum, y_momentum}, InterfaceMode::sum, mesh);
}

}  // namespace quirval::hydro
