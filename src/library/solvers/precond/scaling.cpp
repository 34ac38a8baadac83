/*
 * Scales A·X = B by a diagonal D, or by the factors of the small matrix that couples the unknowns
 * at each point, to normalise the diagonal terms. The constructor replaces A, B and the guess X by
 * their scaled forms. A solver then works on those, and `restore_unknowns` must run once
 * afterwards to bring X back; A and B stay scaled. D and the ratios live in blocks taken from
 * `work`, which must remain reserved until then.
 */
#include "library/solvers/precond/scaling.h"

#include <cmath>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/matrix/operations.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/solver_options.h"
#include "library/solvers/term_cells.h"

namespace quirval {

void scale_members(const EquationSystem& system, const Block& d, const FeMesh& mesh) {
  for (int i = 0; i < system.unknowns(); ++i) {
    for (int j = 0; j < system.unknowns(); ++j) {
      if (i == j) {
        om<"M=DMD">({.m = system.member(i, i), .d = d[i]}, mesh);
      } else {
        om<"M=DM">({.m = system.member(i, j), .d = d[i]}, mesh);
        om<"M=MD">({.m = system.member(i, j), .d = d[j]}, mesh);
      }
    }
  }
}

Scaling::Scaling(const EquationSystem& system, int precond_code, const FeMesh& mesh, WorkBlocks& work)
    : system_(system), mesh_(mesh) {
  using enum Preconditioning;
  const auto asked = [&](Preconditioning factor) { return includes(precond_code, factor); };
  if (!asked(diagonal) && !asked(block_diagonal) && !asked(absolute_diagonal)) return;

  d_ = &work.take(system.x);
  const bool by_blocks = asked(block_diagonal) && system.unknowns() > 1;
  if (by_blocks)
    prebdt(work);
  else
    precdt(precond_code);
  scale_members(system, *d_, mesh);
  os<"X=XY">({.x = system.b, .y = *d_});
  // With the absolute diagonal a term of −4 becomes −4/(2·2) = −1, so that choice alone does not
  // mark the diagonals.
  if (by_blocks ? asked(crout) : asked(diagonal) || asked(block_diagonal)) mark_unit_diagonals();
}

/// Finds D and divides X by it. A point without a diagonal term is left unscaled.
void Scaling::precdt(int precond_code) {
  Block& d = *d_;
  for (int i = 0; i < d.size(); ++i)
    for (int point = 0; point < d[i].size(); ++point) d[i][point] = diagonal_term(system_.member(i, i), point);
  if (precond_code == static_cast<int>(Preconditioning::absolute_diagonal)) os<"X=ABS(Y)">({.x = d, .y = d});
  // Each subdomain holds a share of an interface term, so the sum comes before the root: shares 1
  // and 3 give √4 = 2, not 1 + 1.73.
  if (several_processors()) parcom(d, InterfaceMode::sum, mesh_);
  os<"X=SQR(Y)">({.x = d, .y = d});
  // At this point `d` still holds 1/D. A term of 4 gives 2, so X doubles here, D becomes 0.5
  // below, and `scale_members` makes the term 0.5·4·0.5 = 1.
  os<"X=XY">({.x = system_.x, .y = d});
  os<"X=1/Y">({.x = d, .y = d}, {.option = DivOption::replace, .replacement = 1.0, .criterion = 1e-10});
}

/// Finds L, U and D, applies L and U to the system, and divides X by D.
void Scaling::prebdt(WorkBlocks& work) {
  const auto& [x, a, b] = system_;
  const int n = system_.unknowns();
  for (int i = 0; i < n; ++i) {
    if (x[i].size() != x[0].size())
      fail({.fr = "PREBD{} (IXOR) : MATRICES RECTANGULAIRES\nPRECONDITIONNEMENT BLOC-DIAGONAL IMPOSSIBLE DANS CE CAS",
            .en = "PREBD{} (IXOR) : RECTANGULAR MATRICES\nBLOCK-DIAGONAL PRECONDITIONING IMPOSSIBLE IN THIS CASE"},
           a.size());
    ratios_[i] = &work.take(x);
  }
  for (int point = 0; point < x[0].size(); ++point) factorise_point(point);

  // Row k is already reduced when row i subtracts it, which gives L⁻¹·A and L⁻¹·B. The column loop
  // then gives L⁻¹·A·U⁻¹, and X becomes U·X to match.
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) {
      for (int j = 0; j < n; ++j)
        om<"M=M-DN">({.m = system_.member(i, j), .n = system_.member(k, j), .d = ratio(i, k)}, mesh_);
      os<"X=X-YZ">({.x = b[i], .y = b[k], .z = ratio(i, k)});
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) {
      for (int i = 0; i < n; ++i)
        om<"M=M-ND">({.m = system_.member(i, j), .n = system_.member(i, k), .d = ratio(k, j)}, mesh_);
      os<"X=X+YZ">({.x = x[k], .y = x[j], .z = ratio(k, j)});
    }
  }
  os<"X=Y/Z">({.x = x, .y = x, .z = *d_});
}

// Elimination without pivoting; the pivots must be positive for the root. The rows (4, 2) and (2,
// 5) give D = 0.5 and both ratios 0.5, then the pivot 5 − 0.5·2 = 4 and again D = 0.5. Ratios
// below the diagonal are L, those above it U.
void Scaling::factorise_point(int point) {
  const int n = system_.unknowns();
  double terms[3][3];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) terms[i][j] = diagonal_term(system_.member(i, j), point);
  for (int k = 0; k < n; ++k) {
    const double inverse = 1.0 / terms[k][k];
    (*d_)[k][point] = std::sqrt(inverse);
    for (int i = k + 1; i < n; ++i) {
      ratio(k, i)[point] = terms[k][i] * inverse;
      ratio(i, k)[point] = terms[i][k] * inverse;
      for (int j = k + 1; j < n; ++j) terms[i][j] -= ratio(i, k)[point] * terms[k][j];
    }
  }
}

void Scaling::mark_unit_diagonals() const {
  if (several_processors() && nptir() > 0) return;  // only the sum over the subdomains is 1
  for (int i = 0; i < system_.unknowns(); ++i) system_.member(i, i).diag_kind = DiagonalKind::identity;
}

void Scaling::restore_unknowns() const {
  // Reverses `prebdt`, which applied U and then divided by D. The ratios are set only if it ran.
  if (d_) os<"X=XY">({.x = system_.x, .y = *d_});
  if (ratios_[0]) um1x();
}

/// X = U⁻¹·X
void Scaling::um1x() const {
  Block& x = system_.x;
  // Runs from the last unknown back to the first, so that X_j is already final when X_i subtracts
  // it.
  for (int i = x.size() - 2; i >= 0; --i)
    for (int j = i + 1; j < x.size(); ++j) os<"X=X-YZ">({.x = x[i], .y = x[j], .z = ratio(i, j)});
}

}  // namespace quirval
