/*
 * Picks the mesh's connectivity table by storage mode; the view returned refers to that table, so
 * the mesh must outlive it.
 */
#include "library/solvers/term_cells.h"

#include "library/mesh/mesh.h"

namespace quirval {

TermCells cells_of(const Matrix& matrix, const FeMesh& mesh) {
  if (matrix.storage_mode == StorageMode::by_segment)
    return {.points = mesh.segments.gloseg, .count = ixor_nbseg(matrix.elmlin, mesh.disc_table), .corners = 2};
  return {.points = mesh.ikle, .count = mesh.nelem, .corners = ixor_nbpel(matrix.elmlin, mesh.disc_table)};
}

}  // namespace quirval
