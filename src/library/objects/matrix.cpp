/*
 * Works out how much room a sparse matrix needs and builds one of that shape. The two size
 * functions must be given the same arguments, since together they shape one array: elements by
 * terms when stored by element, a single column when stored by segment. An off-diagonal part
 * declared zero still gets one value.
 */
#include "library/objects/matrix.h"

#include <algorithm>
#include <cstdlib>

#include "frame/stop.h"

namespace quirval {
namespace {

void check_storage(const char* routine, StorageMode mode) {
  if (mode != StorageMode::by_element && mode != StorageMode::by_segment)
    fail({.fr = "{} : STOCKAGE NON PREVU : {I6}", .en = "{} : UNKNOWN TYPE OF STORAGE: {I6}"}, routine, mode);
}

}  // namespace

int ixor_dim1_ext(Discretisation rows, Discretisation columns, StorageMode mode, OffDiagonalKind kind,
                  const DiscTable& table) {
  if (kind == OffDiagonalKind::zero) return 1;
  check_storage("IXOR_DIM1_EXT", mode);
  const int elements = ixor_nbmpts(per_element(rows), table);
  if (mode == StorageMode::by_element) return elements;
  if (kind == OffDiagonalKind::symmetric) return ixor_nbseg(rows, table);

  // A rectangular matrix has no term between two points that only the richer discretisation has.
  const int extra_points = std::abs(ixor_nbpel(rows, table) - ixor_nbpel(columns, table));
  // For one triangle, linear against quadratic gives 3 + 15 segments less the 3 that join two
  // middles, so 15, the same as 3 * 6 - 3 terms by element. For equal discretisations the result
  // is twice the segments, one half for each direction.
  return ixor_nbseg(rows, table) + ixor_nbseg(columns, table) - extra_points * (extra_points - 1) / 2 * elements;
}

int ixor_dim2_ext(Discretisation rows, Discretisation columns, StorageMode mode, OffDiagonalKind kind,
                  const DiscTable& table) {
  if (kind == OffDiagonalKind::zero) return 1;
  check_storage("IXOR_DIM2_EXT", mode);
  if (mode == StorageMode::by_segment) return 1;
  const int row_points = ixor_nbpel(rows, table);
  const int column_points = ixor_nbpel(columns, table);
  // The terms (i, i) are left out, because `diag` holds them.
  const int terms = row_points * column_points - std::min(row_points, column_points);
  // Linear against linear has 9 - 3 = 6 terms, or 3 if symmetric. Different discretisations keep
  // them all, having no mirrored term to share.
  return rows == columns && kind == OffDiagonalKind::symmetric ? terms / 2 : terms;
}

Matrix new_matrix(const std::string& name, Discretisation rows, Discretisation columns, MatrixStorage storage,
                  const DiscTable& table, DiagonalKind diagonal, OffDiagonalKind off_diagonal) {
  Matrix matrix;
  matrix.name = name;
  matrix.elmlin = rows;
  matrix.elmcol = columns;
  matrix.storage_mode = storage.mode;
  matrix.product_opt = storage.product;

  const std::string stem = name.substr(0, 5);
  const Discretisation fewer_points = ixor_nbpts(columns, table) < ixor_nbpts(rows, table) ? columns : rows;
  matrix.diag = diagonal == DiagonalKind::general ? allvec("D" + stem, fewer_points, table) : allvec("D" + stem, 0);
  matrix.offdiag = allvec("X" + stem, ixor_dim1_ext(rows, columns, storage.mode, off_diagonal, table),
                          ixor_dim2_ext(rows, columns, storage.mode, off_diagonal, table));
  return matrix;
}

}  // namespace quirval
