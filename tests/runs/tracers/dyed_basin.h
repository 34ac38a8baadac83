// The closed basin at rest in which tracers meet sources and sinks.
#pragma once

#include <utility>

#include "support/cases/flow_case.h"

namespace quirval::test {

/// A closed basin 200 m by 40 m, 5 m deep, in cells of 10 m (points moved by up to a fifth of a cell, diagonals at
/// random), with walls all round.
inline FlowCase dyed_basin() {
  return FlowCase(
      triangulate({.nx = 20, .ny = 4, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return -5.0; });
}

/// Writes Q2DPRE: the water at rest, 5 m deep, with a dye of 1 g/L west of x = 100 and none east of it, then `more`.
inline void start_at_rest_with_a_dye_front(const FlowCase& basin, NamedFields more = {}) {
  const Field zero = [](double, double) { return 0.0; };
  NamedFields fields{{"VELOCITY U      M/S", zero},
                     {"VELOCITY V      M/S", zero},
                     {"WATER DEPTH     M", [](double, double) { return 5.0; }},
                     {"BOTTOM          M", [](double, double) { return -5.0; }},
                     {"DYE             G/L", [](double x, double) { return x < 100 + 1e-9 ? 1.0 : 0.0; }}};
  for (auto& field : more) fields.push_back(std::move(field));
  basin.write_fields("Q2DPRE", fields);
}

}  // namespace quirval::test
