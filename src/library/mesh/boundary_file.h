// The boundary-conditions file: one line for each boundary point, in the order of the boundary numbering.
#pragma once

#include <span>
#include <vector>

#include "library/mesh/boundary_type.h"
#include "library/mesh/mesh.h"

namespace quirval {

class TextInput;

inline constexpr int no_liquid_boundary = -1;

/// One point line, in the order of its columns.
struct BoundaryRow {
  BoundaryType lihbor = BoundaryType::wall;  ///< for the depth
  BoundaryType liubor = BoundaryType::wall;  ///< for the velocity along x
  BoundaryType livbor = BoundaryType::wall;  ///< for the velocity along y
  double hbor = 0.0;                         ///< prescribed depth, m
  double ubor = 0.0, vbor = 0.0;             ///< prescribed velocity, m/s
  double chbord = 0.0;                       ///< friction coefficient of the wall
  BoundaryType litbor = BoundaryType::wall;  ///< for the tracer
  double tbor = 0.0;                         ///< prescribed tracer
  double atbor = 0.0, btbor = 0.0;           ///< the tracer's flux is atbor · T + btbor
  int point = 0;                             ///< in the mesh, from 0
  int label = 0;                             ///< the user's own number, as written
  int numliq = no_liquid_boundary;           ///< from 0; only the file of a subdomain gives it
};

/// Reads the file from its start: one row for each boundary point of the mesh's base, with the values as written. Gives
/// the mesh its `nbor` and, for a subdomain, its interface tables. `routine` names the caller in the warning on their
/// size.
std::vector<BoundaryRow> read_boundary_rows(TextInput& file, FeMesh& mesh, const char* routine = "LECLIM");

/// As `read_boundary_rows`; then adhesion on the depth becomes a wall, a replaced depth becomes free, and the
/// velocities and the tracer are 0 where they are not prescribed.
std::vector<BoundaryRow> leclim(TextInput& file, FeMesh& mesh);

/// One column of the rows: `column_of(rows, &BoundaryRow::lihbor)`.
template <class T>
std::vector<T> column_of(std::span<const BoundaryRow> rows, T BoundaryRow::*member) {
  std::vector<T> column;
  column.reserve(rows.size());
  for (const BoundaryRow& row : rows) column.push_back(row.*member);
  return column;
}

}  // namespace quirval
