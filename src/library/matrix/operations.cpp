/*
 * Carries out one matrix operation on the diagonal, the off-diagonal terms and, for scalings and
 * subtractions, the extra links of M. apply_matrix_operation settles M's discretisations for a
 * copy, has choose_kernel accept or refuse the operands, and then follows the placement of N
 * either to the routines here or to those for boundaries and layers. Copies, additions, scalings
 * and subtractions treat the diagonal by its kind and hand the other terms to combine_terms with a
 * small function of the old values and indices. Storage is shaped before values go in, and because
 * N may be M, the order of reads and writes matters.
 */
#include "library/matrix/operations.h"

#include <utility>
#include <vector>

#include "frame/stop.h"
#include "library/matrix/couplings.h"
#include "library/matrix/face_additions.h"
#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

using enum MatrixOperation;

constexpr Text diagonal_unknown{.fr = "TYPDIM INCONNU :", .en = "TYPDIM UNKNOWN :"};

bool is_symmetric(const Matrix& matrix) { return matrix.offdiag_kind == OffDiagonalKind::symmetric; }

/// Sets every stored off-diagonal term of M to `result(m, n, row, column)`, where n is the same term of N or of Nᵀ.
/// Both directions of a pair are read before either is written, so N may be M.
template <class Result>
void combine_terms(Matrix& m, const Matrix& n, bool transposed, const FeMesh& mesh, Result result) {
  // Run r of M and run r of N must cover the same pairs in the same order. The indices come from
  // M's run, while the number of runs comes from N.
  const CouplingRuns<double> targets = coupling_runs(m, mesh);
  const CouplingRuns<const double> sources = coupling_runs(n, mesh);
  for (int r = 0; r < sources.count; ++r) {
    const auto [first, second, forward, backward] = targets.runs[r];
    const CouplingRun<const double> source = transposed ? sources.runs[r].transposed() : sources.runs[r];
    // A symmetric M keeps one term for both directions, so only the forward result is stored, and
    // `result` has to give the same value for (i, j) and (j, i).
    if (is_symmetric(m) || backward.empty()) {
      for (std::size_t k = 0; k < forward.size(); ++k)
        forward[k] = result(forward[k], source.forward[k], first[k], second[k]);
    } else if (forward.empty()) {
      for (std::size_t k = 0; k < backward.size(); ++k)
        backward[k] = result(backward[k], source.backward[k], second[k], first[k]);
    } else {
      for (std::size_t k = 0; k < forward.size(); ++k) {
        // With M=TN on M itself, a pair holding 2 forward and 5 backward gives source.forward = 5
        // and source.backward = 2, and that 2 lies in the slot overwritten next. Saved first, it
        // yields 5 and 2; read later, it would yield 5 and 5.
        const double reverse = source.backward[k];
        forward[k] = result(forward[k], source.forward[k], first[k], second[k]);
        backward[k] = result(backward[k], reverse, second[k], first[k]);
      }
    }
  }
}

void copy_matrix(Matrix& m, const Matrix& n, double c, bool transposed, const FeMesh& mesh) {
  cpstmt(n, m, mesh, transposed);
  if (n.diag_kind == DiagonalKind::general) {
    ov<"X=CY">({.x = m.diag, .y = n.diag, .c = c});
  } else if (n.diag_kind == DiagonalKind::identity && c != 1.0) {
    // A multiple of the identity needs stored values: with c = 3 the diagonal becomes a general
    // one full of 3.
    m.diag_kind = DiagonalKind::general;
    m.diag.fill(c);
  }
  combine_terms(m, n, transposed, mesh, [c](double, double term, int, int) { return c * term; });
}

void add_matrix(const OperationRequest& request, double c, const FeMesh& mesh) {
  Matrix& m = request.m;
  const Matrix& n = request.n;
  // A general N has two values for each pair, which a symmetric or zero M cannot take. The caller
  // has to make M general beforehand.
  if (n.offdiag_kind == OffDiagonalKind::general && m.offdiag_kind != OffDiagonalKind::general)
    request.refuse_off_diagonal_kinds();

  // Storing M's diagonal can change N's kind too when they are one object, so the two tests that
  // follow read the kind only afterwards.
  if (n.diag_kind != DiagonalKind::zero) store_diagonal(m, mesh);
  if (n.diag_kind == DiagonalKind::general) ov<"X=X+CY">({.x = m.diag, .y = n.diag, .c = c});
  if (n.diag_kind == DiagonalKind::identity) ov<"X=X+C">({.x = m.diag, .c = c});

  // A zero M takes the symmetric form of N and starts from stored zeros, since the addition below
  // reads whatever the array holds.
  if (is_symmetric(n) && m.offdiag_kind == OffDiagonalKind::zero) {
    shape_off_diagonal(m, OffDiagonalKind::symmetric, mesh);
    m.offdiag.fill(0.0);
  }
  combine_terms(m, n, request.transposes(), mesh, [c](double own, double term, int, int) { return own + c * term; });
}

/// m(i, j) ← `factor(i, j)` · m(i, j).
template <class Factor>
void scale_matrix(Matrix& m, const FeMesh& mesh, Factor factor) {
  // A zero diagonal is left as it is, but an identity has to be stored because it becomes
  // factor(i, i).
  if (m.diag_kind != DiagonalKind::zero) {
    store_diagonal(m, mesh);
    for (int i = 0; i < m.diag.size(); ++i) m.diag[i] *= factor(i, i);
  }
  // For M=DMD with d = {2, 3}, a term m(0, 1) of 5 becomes 5 · 2 · 3 = 30. The factor is the same
  // for (1, 0), so this also works on a symmetric M.
  combine_terms(m, m, false, mesh, [&](double own, double, int i, int j) { return own * factor(i, j); });
  for (MatrixLink& link : m.links) {
    link.forward *= factor(link.first, link.second);
    link.backward *= factor(link.second, link.first);
  }
}

// Scaling by rows or by columns alone multiplies (i, j) and (j, i) by different values, which the
// single term of a symmetric M cannot hold. The kernel name affects only the wording, and the
// first refusal ends the run.
void refuse_one_sided_scaling(const OperationRequest& request) {
  if (!is_symmetric(request.m)) return;
  if (request.operation == scale_rows)
    request.refuse({.fr = request.kernel == "OMSEG" ? "M=DM N'EST PAS SYMETRIQUE" : "M=DM A ECRIRE SI M SYMETRIQUE",
                    .en = "M=DM NOT AVAILABLE IF M SYMMETRIC"});
  if (request.kernel == "OMSEG" || request.kernel == "OM1111")
    request.refuse({.fr = "M=MD , M DOIT ETRE NON SYMETRIQUE", .en = "M=MD , M MUST BE NON-SYMMETRIC"});
  request.refuse({.fr = "M=MD A ECRIRE SI M SYMETRIQUE", .en = "M=MD NOT AVAILABLE IF M SYMMETRIC"});
}

/// m(i, j) ← m(i, j) − `factor(i, j)` · n(i, j).
template <class Factor>
void subtract_scaled(const OperationRequest& request, const FeMesh& mesh, Factor factor) {
  Matrix& m = request.m;
  const Matrix& n = request.n;
  if (m.diag_kind == DiagonalKind::identity) request.refuse(diagonal_unknown, 'I');
  // M must be general even when N is symmetric or zero, because factor(i, j) and factor(j, i) may
  // differ.
  if (m.offdiag_kind != OffDiagonalKind::general)
    request.refuse({.fr = "TYPEXM NON PREVU : ", .en = "TYPEXM NOT AVAILABLE : "}, static_cast<char>(m.offdiag_kind));

  if (n.diag_kind != DiagonalKind::zero) {
    store_diagonal(m, mesh);
    const bool identity = n.diag_kind == DiagonalKind::identity;
    for (int i = 0; i < m.diag.size(); ++i) m.diag[i] -= factor(i, i) * (identity ? 1.0 : n.diag[i]);
  }
  combine_terms(m, n, false, mesh, [&](double own, double term, int i, int j) { return own - factor(i, j) * term; });
  // The list is copied because N may be M, and push_back could invalidate a loop over the same
  // vector. Links are appended, not merged: for M=M-DN with d = {2, 3}, a link from 0 to 1 with 4
  // forward and 5 backward adds one with -8 and -15.
  const std::vector<MatrixLink> links = n.links;
  for (const MatrixLink& link : links)
    m.links.push_back({.first = link.first,
                       .second = link.second,
                       .forward = -factor(link.first, link.second) * link.forward,
                       .backward = -factor(link.second, link.first) * link.backward});
}

/// The kernels of four points and the rectangular ones neither add to a diagonal that is not stored, nor store zeros.
bool keeps_kinds_strictly(const OperationRequest& request) {
  const Matrix& m = request.m;
  return m.storage_mode == StorageMode::by_element && (m.elmlin != m.elmcol || request.kernel == "OM2121");
}

void add_to_diagonal(const OperationRequest& request, std::span<const double> d, const FeMesh& mesh) {
  if (keeps_kinds_strictly(request) && request.m.diag_kind != DiagonalKind::general)
    request.refuse(diagonal_unknown, static_cast<char>(request.m.diag_kind));
  store_diagonal(request.m, mesh);
  ov<"X=X+Y">({.x = request.m.diag, .y = d});
}

void clear_matrix(const OperationRequest& request, const FeMesh& mesh) {
  Matrix& m = request.m;
  if (request.kernel == "OM4141") say("OM4141 M=0");
  // A strict kernel, or a diagonal that is already zero, ends with the zero kind; otherwise even
  // an identity becomes a general diagonal of stored zeros. The off-diagonal terms lose their
  // values but keep their kind.
  const bool zero_kind = keeps_kinds_strictly(request) || m.diag_kind == DiagonalKind::zero;
  shape_diagonal(m, zero_kind ? DiagonalKind::zero : DiagonalKind::general, mesh);
  m.diag.fill(0.0);
  m.offdiag.fill(0.0);
}

void store_both_directions(const OperationRequest& request, const FeMesh& mesh) {
  Matrix& m = request.m;
  if (m.offdiag_kind == OffDiagonalKind::general) {
    if (request.kernel == "OMSEG")
      fail({.fr = "OMSEG (IXOR) : MATRICE DEJA NON SYMETRIQUE : Q",
            .en = "OMSEG (IXOR): MATRIX ALREADY NON SYMMETRICAL: Q"});
    const bool spaced = request.kernel == "OM0101" || request.kernel == "OM4141";
    request.refuse({.fr = spaced ? "MATRICE DEJA NON SYMETRIQUE : " : "MATRICE DEJA NON SYMETRIQUE :",
                    .en = "MATRIX ALREADY NON SYMMETRICAL: "},
                   'Q');
  }
  if (m.offdiag_kind == OffDiagonalKind::zero) {
    shape_off_diagonal(m, OffDiagonalKind::general, mesh);
    m.offdiag.fill(0.0);
    return;
  }
  // Making room may lose the values, so they wait in the mesh's work matrix.
  Matrix& symmetric = m.storage_mode == StorageMode::by_element ? mesh.m() : mesh.mseg();
  // The mode is set before the copy because the copy is shaped for it. M must not be this work
  // matrix, whose contents are overwritten.
  symmetric.storage_mode = m.storage_mode;
  copy_matrix(symmetric, m, 1.0, false, mesh);
  shape_off_diagonal(m, OffDiagonalKind::general, mesh);
  // The single stored term serves both directions: a 7 ends up at (i, j) and at (j, i).
  combine_terms(m, symmetric, false, mesh, [](double, double term, int, int) { return term; });
}

// Each column holds one local term of all the elements, so `mask` needs one value for each
// element. The diagonal is not masked.
void mask_terms(Matrix& m, std::span<const double> mask) {
  if (m.offdiag_kind == OffDiagonalKind::zero) return;
  for (int term = 0; term < m.offdiag.columns(); ++term) ov<"X=XY">({.x = m.offdiag.column(term), .y = mask});
}

void apply_to_alike(const OperationRequest& request, std::span<const double> d, double c, const FeMesh& mesh) {
  const auto by_row = [d](int i, int) { return d[i]; };
  const auto by_column = [d](int, int j) { return d[j]; };
  switch (request.operation) {
    case copy:
    case copy_scaled:
    // c is applied in all three copies, so M=N and M=TN rely on c being 1, which `om` supplies and
    // a direct caller must pass.
    case copy_transposed: return copy_matrix(request.m, request.n, c, request.transposes(), mesh);
    case scale_rows: refuse_one_sided_scaling(request); return scale_matrix(request.m, mesh, by_row);
    case scale_columns: refuse_one_sided_scaling(request); return scale_matrix(request.m, mesh, by_column);
    case scale_both: return scale_matrix(request.m, mesh, [d](int i, int j) { return d[i] * d[j]; });
    case subtract_dn: return subtract_scaled(request, mesh, by_row);
    case subtract_nd: return subtract_scaled(request, mesh, by_column);
    case add_diagonal: return add_to_diagonal(request, d, mesh);
    case clear: return clear_matrix(request, mesh);
    case generalise: return store_both_directions(request, mesh);
    case mask: return mask_terms(request.m, d);
    default: return add_matrix(request, c, mesh);
  }
}

}  // namespace

void cpstmt(const Matrix& x, Matrix& y, const FeMesh& mesh, bool transpose) {
  y.elmlin = x.elmlin;
  y.elmcol = x.elmcol;
  if (transpose) std::swap(y.elmlin, y.elmcol);
  shape_diagonal(y, x.diag_kind, mesh);
  shape_off_diagonal(y, x.offdiag_kind, mesh);
}

void apply_matrix_operation(MatrixOperation operation, Matrix& m, const Matrix& n, std::span<const double> d, double c,
                            const FeMesh& mesh) {
  // Transposing a rectangular matrix in place would change N's discretisations along with M's, so
  // the source becomes a temporary copy. The second call sees two distinct objects and does not
  // recurse again.
  if (operation == copy_transposed && &m == &n && m.elmlin != m.elmcol)
    return apply_matrix_operation(operation, m, Matrix(n), d, c, mesh);
  // The comparison relies on the three copies standing first in MatrixOperation. M takes its new
  // discretisations before choose_kernel examines the pair, so what M was before does not count.
  if (operation <= copy_transposed && &m != &n) {
    m.elmlin = operation == copy_transposed ? n.elmcol : n.elmlin;
    m.elmcol = operation == copy_transposed ? n.elmlin : n.elmcol;
  }

  const OperationRequest request = choose_kernel(operation, m, n, mesh);
  switch (request.placement) {
    case Placement::alike: return apply_to_alike(request, d, c, mesh);
    case Placement::on_boundary: return add_boundary_matrix(request, mesh);
    case Placement::on_boundary_segments: return add_boundary_segments(request, mesh);
    case Placement::on_layer: return add_layer_matrix(request, mesh);
  }
}

}  // namespace quirval
