/*
 * Computes a matrix from an element formula, either straight into the target or into a work matrix
 * of the mesh that is then combined with it. The formula yields terms element by element; the
 * off-diagonal ones stay so or are assembled onto segments, while the diagonal ones are summed by
 * point.
 */
#include "library/matrix/matrix.h"

#include "frame/stop.h"
#include "library/elements/matrices/element_matrices.h"
#include "library/matrix/couplings.h"
#include "library/matrix/segment_assembly.h"

namespace quirval {
namespace {

void check_storage(StorageMode mode) {
  if (mode == StorageMode{2}) fail("MATRIX, STOCKAGE INCONNU : {}", mode);
  if (mode != StorageMode::by_element && mode != StorageMode::by_segment) fail("UNKNOWN STORAGE IN MATRIX");
}

void assemble_diagonal(Matrix& target, const ElementMatrixKinds& kinds, const Vector& element_terms,
                       std::span<const double> mask, const FeMesh& mesh) {
  shape_diagonal(target, kinds.diag_kind, mesh);
  target.diag.fill(0.0);
  // Without lego the diagonal stays at zero and the element terms are not read.
  if (!kinds.lego) return;

  const IntVector& ikle = connectivity_of(target.elmlin, mesh);
  const std::span<double> diagonal = target.diag;
  // A point shared by elements with terms 1, 2 and 0.5 gets 3.5, or 1.5 if the mask is 0 on the
  // second element.
  for (int k = 0; k < ixor_nbpel(target.diag.elm(), mesh.disc_table); ++k) {
    const std::span<const int> points = ikle.column(k);
    const std::span<const double> terms = element_terms.column(k);
    if (mask.empty())
      for (std::size_t e = 0; e < points.size(); ++e) diagonal[points[e]] += terms[e];
    else
      for (std::size_t e = 0; e < points.size(); ++e) diagonal[points[e]] += mask[e] * terms[e];
  }
}

/// Makes `target` the matrix of the formula, in its own storage.
void compute_matrix(Matrix& target, const Formula& formula, Discretisation ielm1, Discretisation ielm2,
                    const FormulaInputs& inputs, const FeMesh& mesh) {
  const bool by_element = target.storage_mode == StorageMode::by_element;
  // Segment storage is assembled from element terms, so the mesh's work matrix receives those
  // first.
  Matrix& elements = by_element ? target : mesh.m();
  const ElementMatrixKinds kinds = matriy(formula, ielm1, ielm2, inputs, mesh, mesh.work.w, elements.offdiag);
  elements.elmlin = ielm1;
  elements.elmcol = ielm2;
  elements.offdiag_kind = kinds.offdiag_kind;

  const std::span<const double> mask = *inputs.maskel;
  if (!by_element) {
    // No table of the boundary's own segments exists, so such a matrix cannot be stored by segment.
    const MeshSegments none;
    assex3(target, elements, lives_on_boundary(ielm1, mesh) ? none : mesh.segments, mask, mesh);
  }
  assemble_diagonal(target, kinds, mesh.work.w, mask, mesh);
  // The diagonal was masked as it was assembled, and assex3 received the mask for segment storage.
  // Stored by element, the off-diagonal terms still need it.
  if (by_element && !mask.empty()) om<"M=MSK(M)">({.m = target, .d = mask}, mesh);
}

}  // namespace

void build_matrix(MatrixOperation operation, Matrix& m, const Formula& formula, Discretisation ielm1,
                  Discretisation ielm2, const FormulaInputs& inputs, const FeMesh& mesh) {
  check_storage(m.storage_mode);
  if (operation == MatrixOperation::copy) return compute_matrix(m, formula, ielm1, ielm2, inputs, mesh);

  // A boundary matrix is built by element even when M is stored by segment. M must not be one of
  // the mesh's work matrices, since the addend overwrites them.
  const bool by_element = m.storage_mode == StorageMode::by_element || lives_on_boundary(ielm1, mesh);
  Matrix& addend = by_element ? mesh.m() : mesh.mseg();
  addend.storage_mode = by_element ? StorageMode::by_element : StorageMode::by_segment;
  compute_matrix(addend, formula, ielm1, ielm2, inputs, mesh);
  apply_matrix_operation(operation, m, addend, {}, 1.0, mesh);
}

}  // namespace quirval
