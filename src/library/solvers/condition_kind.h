// How an equation treats a boundary point or segment.
#pragma once

namespace quirval {

/// The entries of the tables `limpro`, `limtra` and `limkep`.
enum class ConditionKind {
  neumann = 1,    ///< the flux is given
  dirichlet = 2,  ///< the value is imposed
  free = 3,       ///< the value is an ordinary unknown
  incident_wave = 4,
};

}  // namespace quirval
