/*
 * Presents the off-diagonal terms of a matrix as runs of point pairs, whichever way they are
 * stored, and gives a matrix room for its diagonal and off-diagonal terms. Both forms of
 * `coupling_runs` share one path, which returns nothing for a zero matrix and otherwise follows
 * the storage mode. The runs are views of the mesh connectivity and of the matrix's own values:
 * writing through them changes the matrix, and they have to be requested again after its terms are
 * reshaped.
 */
#include "library/matrix/couplings.h"

#include <algorithm>

#include "library/elements/term_layout.h"

namespace quirval {
namespace {

// Turns the run-time symmetry flag into the compile-time choice that the layouts need.
template <int points>
int square_term(bool symmetric, int i, int j) {
  return symmetric ? TermLayout<points, points, true>::term(i, j) : TermLayout<points>::term(i, j);
}

template <class Value, class AnyMatrix>
CouplingRuns<Value> element_runs(AnyMatrix& matrix, const FeMesh& mesh) {
  const ElementShape shape = element_shape(matrix, mesh);
  const IntVector& ikle = connectivity_of(matrix.elmlin, mesh);
  // A pair outside a rectangular matrix gets an empty run. With 3 rows and 6 columns, (0, 4) has
  // terms but (4, 0) has none.
  const auto terms = [&](int i, int j) {
    return shape.has(i, j) ? matrix.offdiag.column(shape.term(i, j)) : std::span<Value>{};
  };
  CouplingRuns<Value> result;
  // Each pair is visited once with i < j. Six points by six give 15 runs, the capacity of the
  // array; 3 by 6 gives 5 + 4 + 3 = 12.
  for (int i = 0; i < std::min(shape.rows, shape.columns); ++i)
    for (int j = i + 1; j < std::max(shape.rows, shape.columns); ++j)
      result.runs[result.count++] = {ikle.column(i), ikle.column(j), terms(i, j), terms(j, i)};
  return result;
}

template <class Value, class AnyMatrix>
CouplingRuns<Value> segment_runs(AnyMatrix& matrix, const FeMesh& mesh) {
  const std::span<const int> first = mesh.segments.gloseg.column(0);
  const std::span<const int> second = mesh.segments.gloseg.column(1);
  const std::span<Value> values = matrix.offdiag.column(0);
  const int row_segments = ixor_nbseg(matrix.elmlin, mesh.disc_table);
  // The smaller count gives the segments that both discretisations have, which come first in the
  // numbering.
  const int shared = std::min(row_segments, ixor_nbseg(matrix.elmcol, mesh.disc_table));
  const bool symmetric = matrix.offdiag_kind == OffDiagonalKind::symmetric;

  CouplingRuns<Value> result;
  // Forward terms come first and backward terms follow. With 10 shared segments they occupy values
  // 0 to 9 and 10 to 19, and one-way terms start at 20. A symmetric matrix uses the first block
  // for both directions.
  result.runs[result.count++] = {first.first(shared), second.first(shared), values.first(shared),
                                 values.subspan(symmetric ? 0 : shared, shared)};
  if (matrix.elmlin != matrix.elmcol) {
    // The remaining segments run from a vertex to a point that only the richer discretisation has.
    const std::span<Value> rest = values.subspan(2 * shared);
    const CouplingRun<Value> run{first.subspan(shared, rest.size()), second.subspan(shared, rest.size()), rest};
    // The extra terms belong to the richer side. If the columns are richer, they are terms
    // (vertex, extra point) and run forward; if the rows are richer, the same array becomes the
    // backward terms.
    result.runs[result.count++] = row_segments == shared ? run : run.transposed();
  }
  return result;
}

template <class Value, class AnyMatrix>
CouplingRuns<Value> runs_of(AnyMatrix& matrix, const FeMesh& mesh) {
  if (matrix.offdiag_kind == OffDiagonalKind::zero) return {};
  return matrix.storage_mode == StorageMode::by_element ? element_runs<Value>(matrix, mesh)
                                                        : segment_runs<Value>(matrix, mesh);
}

}  // namespace

CouplingRuns<double> coupling_runs(Matrix& matrix, const FeMesh& mesh) { return runs_of<double>(matrix, mesh); }

CouplingRuns<const double> coupling_runs(const Matrix& matrix, const FeMesh& mesh) {
  return runs_of<const double>(matrix, mesh);
}

const IntVector& connectivity_of(Discretisation elm, const FeMesh& mesh) {
  return lives_on_boundary(elm, mesh) ? mesh.boundary.iklbor : mesh.ikle;
}

// Rectangular shapes pair 3 points with 4 or 6 and ignore `symmetric`.
int ElementShape::term(int i, int j) const {
  if (rows < columns) return columns == 4 ? TermLayout<3, 4>::term(i, j) : TermLayout<3, 6>::term(i, j);
  if (rows > columns) return rows == 4 ? TermLayout<4, 3>::term(i, j) : TermLayout<6, 3>::term(i, j);
  switch (rows) {
    case 2: return square_term<2>(symmetric, i, j);
    case 3: return square_term<3>(symmetric, i, j);
    case 4: return square_term<4>(symmetric, i, j);
    default: return square_term<6>(symmetric, i, j);
  }
}

ElementShape element_shape(const Matrix& matrix, const FeMesh& mesh) {
  return {.rows = ixor_nbpel(matrix.elmlin, mesh.disc_table),
          .columns = ixor_nbpel(matrix.elmcol, mesh.disc_table),
          .symmetric = matrix.offdiag_kind == OffDiagonalKind::symmetric};
}

// A rectangular matrix has a diagonal only for the discretisation with the lower code of the two.
void shape_diagonal(Matrix& matrix, DiagonalKind kind, const FeMesh& mesh) {
  const Discretisation elm = std::min(matrix.elmlin, matrix.elmcol);
  matrix.diag_kind = kind;
  matrix.diag.reshape(ixor_nbpts(elm, mesh.disc_table), 1);
  matrix.diag.set_discretisation(elm, mesh.disc_table);
}

void shape_off_diagonal(Matrix& matrix, OffDiagonalKind kind, const FeMesh& mesh) {
  matrix.offdiag_kind = kind;
  matrix.offdiag.reshape(ixor_dim1_ext(matrix.elmlin, matrix.elmcol, matrix.storage_mode, kind, mesh.disc_table),
                         ixor_dim2_ext(matrix.elmlin, matrix.elmcol, matrix.storage_mode, kind, mesh.disc_table));
}

void store_diagonal(Matrix& matrix, const FeMesh& mesh) {
  if (matrix.diag_kind == DiagonalKind::general) return;
  // The value must be chosen before `shape_diagonal` overwrites the kind. The fill comes after it,
  // because reshaping leaves the values undefined.
  const double value = matrix.diag_kind == DiagonalKind::identity ? 1.0 : 0.0;
  shape_diagonal(matrix, DiagonalKind::general, mesh);
  matrix.diag.fill(value);
}

}  // namespace quirval
