/*
 * Allocates each work matrix on first request and keeps it in the mutable `work`, so that even a
 * const mesh can hand out the same matrix on later calls.
 */
#include "library/mesh/mesh.h"

namespace quirval {

Matrix& FeMesh::m() const {
  if (!work.m) work.m = new_matrix("M", richest, richest, {StorageMode::by_element, storage.product}, disc_table);
  return *work.m;
}

Matrix& FeMesh::mseg() const {
  if (work.mseg) return *work.mseg;
  if (storage.mode == StorageMode::by_segment || elm == Discretisation::linear)
    work.mseg = new_matrix("MSEG", richest, richest, storage, disc_table);
  else
    work.mseg = new_matrix("MSEG", richest, richest, storage, disc_table, DiagonalKind::zero, OffDiagonalKind::zero);
  return *work.mseg;
}

}  // namespace quirval
