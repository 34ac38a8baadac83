// The depth and the velocities solved together, with the dispersion terms of Boussinesq if they are wanted.
#include <cmath>

#include "hydro/propagation/propagation_step.h"
#include "library/matrix/couplings.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"

namespace quirval::hydro {
namespace {

using enum MatrixOperation;

struct DispersionTerm {
  MatrixOperation operation;
  Formula formula;
  double divisor;
};

/// By equation, then by the component that the block multiplies.
// clang-format off
constexpr DispersionTerm dispersion[2][2][4] = {
    {{{copy, "FFBT        0XX0", 6}, {add, "FFBT        XX00", 2},
      {add_transposed, "FFBT        0XX0", 2}, {add, "FFBT        00XX", 3}},
     {{copy, "FFBT        0Y0X", 2}, {add, "FFBT        XY00", 2},
      {add_transposed, "FFBT        00XY", 3}, {add_transposed, "FFBT        0X0Y", 6}}},
    {{{copy, "FFBT        0X0Y", 2}, {add, "FFBT        00XY", 3},
      {add, "FFBT        XY00", 2}, {add_transposed, "FFBT        0Y0X", 6}},
     {{copy, "FFBT        0YY0", 6}, {add, "FFBT        YY00", 2},
      {add_transposed, "FFBT        0YY0", 2}, {add, "FFBT        00YY", 3}}}};
// clang-format on

void set_to_zero(Matrix& matrix, bool stored, const FeMesh& mesh) {
  shape_diagonal(matrix, stored ? DiagonalKind::general : DiagonalKind::zero, mesh);
  shape_off_diagonal(matrix, stored ? OffDiagonalKind::general : OffDiagonalKind::zero, mesh);
  if (!stored) return;
  matrix.diag.fill(0.0);
  matrix.offdiag.fill(0.0);
}

}  // namespace

/// Each block B enters as B (u − un) / Δt.
void PropagationStep::boussinesq_terms() {
  for (int i = 0; i < 2; ++i) {
    Component& equation = components_[i];
    for (int j = 0; j < 2; ++j) {
      Matrix& block = i == j ? term_ : equation.cross;
      for (const auto& [operation, formula, divisor] : dispersion[i][j])
        build_matrix(operation, block, formula, ielmu_, ielmu_,
                     {.xmul = 1.0 / (dt() * divisor), .f = flow_.h0, .maskel = maskel_}, mesh_);
      matvec<"X=X+AY">({.x = equation.rhs, .a = block, .y = components_[j].old_velocity}, mesh_);
    }
    make_general(equation.momentum, mesh_);
    om<"M=M+N">({.m = equation.momentum, .n = term_}, mesh_);
  }
}

void PropagationStep::complete_coupled_system() {
  for (Component& c : components_) {
    matrix<"M=N">(c.gradient, c.along("MATGRA"), ielmu_, ielmh_, {.xmul = gravity_ * theta_h_, .maskel = maskel_},
                  mesh_);
    if (!dispersive_) set_to_zero(c.cross, false, mesh_);
  }
}

/// The unknown becomes dh / (2c/g), a velocity like the others, which makes the system nearly antisymmetric.
void PropagationStep::scale_by_celerity() {
  Vector& row_factor = pointwise_;
  cpstvc(celerity_, row_factor);
  for (int i = 0; i < celerity_.size(); ++i) {
    celerity_[i] = std::max(std::sqrt(4.0 / gravity_ * std::max(flow_.hn[i], 0.0)), 2.0 / gravity_);
    row_factor[i] = 4.0 * theta_h_ / theta_u_ / celerity_[i];
    cv1_[i] *= row_factor[i];
    dh_[i] /= celerity_[i];
  }
  make_general(am1_, mesh_);
  om<"M=DM">({.m = am1_, .d = row_factor}, mesh_);
  om<"M=MD">({.m = am1_, .d = celerity_}, mesh_);
  for (Component& c : components_) {
    om<"M=DM">({.m = c.divergence, .d = row_factor}, mesh_);
    om<"M=MD">({.m = c.gradient, .d = celerity_}, mesh_);
  }
}

void PropagationStep::solve_coupled_system() {
  if (corrects_continuity())
    for (Component& c : components_) om<"M=N">({.m = c.kept_divergence, .n = c.divergence}, mesh_);
  const PrescribedValues prescribed[] = {
      {dh_prescribed_, state_.conditions.limpro.h}, {x_.prescribed, x_.kinds}, {y_.prescribed, y_.kinds}};
  dirich(unk_, mat_, rhs_, prescribed, mesh_, workspace_, state_.masks.maskpt);

  if (options_.celerity_scaling) scale_by_celerity();
  // This preconditioning mixes the rows, so every block needs all its terms.
  if (!dispersive_ && includes(options_.solver.precond_code, Preconditioning::block_diagonal))
    for (Component& c : components_) {
      set_to_zero(c.cross, true, mesh_);
      make_general(c.momentum, mesh_);
    }
  quirval::solve(unk_, mat_, rhs_, options_.solver, reports_solver(), mesh_, workspace_);
  if (options_.celerity_scaling) os<"X=XY">({.x = dh_, .y = celerity_});

  for (Component& c : components_) set_continuity_velocity(c, c.velocity);
}

}  // namespace quirval::hydro
