// The depth and the velocities solved together, with the dispersion terms of Boussinesq if they are wanted.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "frame/parallel.h"
#include "hydro/propagation/propagation_step.h"
#include "library/elements/vectors/vector.h"
#include "library/matrix/couplings.h"
#include "library/matrix/matrix.h"
#include "library/matrix/matvec.h"
#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/dirichlet.h"
#include "library/solvers/solve.h"

namespace quirval::hydro {
namespace {

using enum MatrixOperation;

/// The gravity wave's Courant number, over an element, above which the hold of the surface beside an inflow no longer
/// grows with the celerity.
constexpr double largest_courant = 1.0;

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

/// The momentum equation of each point pulls on the increment of the surface at that point's depth weight.
void PropagationStep::complete_coupled_system() {
  set_depth_weights();
  for (Component& c : components_) {
    matrix<"M=N">(c.gradient, c.along("MATGRA"), ielmu_, ielmh_,
                  {.xmul = gravity_ * (weighs_points_ ? 1.0 : theta_h_), .maskel = maskel_, .reach = reach()}, mesh_);
    if (weighs_points_) om<"M=DM">({.m = c.gradient, .d = point_weight_}, mesh_);
    if (!dispersive_) set_to_zero(c.cross, false, mesh_);
  }
  state_.fluxes.holds_inflows = false;
  if (find_elements_beside_inflows()) hold_surface_beside_inflows();
}

/// Gives `inflow_weight_` its weight on the elements with a point where a prescribed velocity brings water in, or a
/// Thompson point, and 0 elsewhere. Says whether there are any in the whole domain.
bool PropagationStep::find_elements_beside_inflows() {
  if (inflow_weight_.empty()) return false;
  const auto& boundary = mesh_.boundary;
  std::vector<char> inflow(static_cast<std::size_t>(mesh_.npoin), 0);
  bool any = false;
  for (int k = 0; k < x_.prescribed.size(); ++k) {
    const auto given = [k](const Component& c) { return c.kinds[k] == ConditionKind::dirichlet; };
    if (!given(x_) || !given(y_)) continue;
    if (holds_surface_beside(k, x_.prescribed[k], y_.prescribed[k])) {
      inflow[boundary.nbor[k]] = 1;
      any = true;
    }
  }
  return weigh_elements_beside(inflow, any);
}

/// The weights of the elements with a point marked in `points`; `any` says whether this subdomain marked one.
bool PropagationStep::weigh_elements_beside(const std::vector<char>& points, bool any) {
  inflow_weight_.fill(0.0);
  if (!any && !mesh_.parallel) return false;
  const Vector& depth = flow_.hprop;
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (maskel_ != nullptr && (*maskel_)[e] == 0.0) continue;
    const int a = mesh_.ikle(e, 0), b = mesh_.ikle(e, 1), c = mesh_.ikle(e, 2);
    if (points[a] == 0 && points[b] == 0 && points[c] == 0) continue;
    const double mean_depth = (depth[a] + depth[b] + depth[c]) / 3.0;
    // The element's side times the celerity, the surface's pull over the time that a wave takes to cross the element;
    // at Courant numbers above 1 no more than side² / Δt, beyond which the increment's share outweighs the mass of
    // the step and the depth runs away.
    const double side = std::sqrt(2.0 * mesh_.surfac[e]);
    if (mean_depth > 1e-6)
      inflow_weight_[e] = std::min(side * std::sqrt(gravity_ * mean_depth), largest_courant * side * side / dt());
  }
  return global_max(*std::ranges::max_element(inflow_weight_)) > 0.0;
}

/// In a steady flow the points of an inlet have no momentum equation and the nodal gradients of the points around them
/// do not see a surface that alternates from point to point: nothing but the continuity equation holds the surface
/// there, and it lets such an alternation stand. On the elements of the inflow's points, the continuity equation
/// therefore takes a flux −w (∇η − Π∇η), Π∇η the mean over the element's corners of the weighted mean gradient of
/// those elements around each corner: nil on a surface that slopes evenly, it pulls on one that alternates. The
/// increment's share is implicit, −w ∇dh, so that the step damps the alternation whatever its length; Π is
/// self-adjoint and between 0 and 1 in the weights w, so the old surface's share never outweighs it. The flux is
/// carried as `dm1` · grad(`zconv`), `dm1` = −1, so that the depth's treatment moves the same water.
void PropagationStep::hold_surface_beside_inflows() {
  Vector& dm1 = state_.fluxes.dm1;
  Vector& zconv = state_.fluxes.zconv;
  remove_mean_plane([&](int e, int k) { return corrects_flats_ ? zflats_.column(k)[e] : surface_[mesh_.ikle(e, k)]; },
                    zconv);
  // Times w over the depth with which the flux is carried.
  const Vector& depth = flow_.hprop;
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (inflow_weight_[e] == 0.0) continue;
    const double factor =
        inflow_weight_[e] * 3.0 / (depth[mesh_.ikle(e, 0)] + depth[mesh_.ikle(e, 1)] + depth[mesh_.ikle(e, 2)]);
    for (int k = 0; k < 3; ++k) zconv.column(k)[e] *= factor;
  }
  dm1.fill(-1.0);
  vector(cv1_, '+', "HUGRADP3", ielmh_, {.f = flow_.hprop, .g = dm1, .h = zconv, .maskel = maskel_, .reach = reach()},
         mesh_);
  matrix<"M=M+N">(am1_, "MATDIF", ielmh_, ielmh_, {.u = inflow_weight_, .reach = reach()}, mesh_);
  state_.fluxes.holds_inflows = true;
}

/// The gradient of a point's shape function on element e.
std::pair<double, double> PropagationStep::shape_gradient(int e, int k) const {
  const double twice_area = 2.0 * mesh_.surfac[e];
  const int next = mesh_.ikle(e, (k + 1) % 3), last = mesh_.ikle(e, (k + 2) % 3);
  return {(mesh_.y[next] - mesh_.y[last]) / twice_area, (mesh_.x[last] - mesh_.x[next]) / twice_area};
}

/// (element, k): on the elements that hold the surface, `level` less the plane of Π∇`level` through the element's
/// first corner, whose gradient is ∇level − Π∇level; 0 elsewhere.
void PropagationStep::remove_mean_plane(const std::function<double(int, int)>& level, Vector& removed) {
  removed.fill(0.0);
  inflow_mean_x_.fill(0.0);
  inflow_mean_y_.fill(0.0);
  inflow_mean_weight_.fill(0.0);
  const auto gradient = [&](int e) {
    double gx = 0.0, gy = 0.0;
    for (int k = 0; k < 3; ++k) {
      const auto [bx, by] = shape_gradient(e, k);
      gx += level(e, k) * bx;
      gy += level(e, k) * by;
    }
    return std::pair{gx, gy};
  };
  for (int e = 0; e < mesh_.nelem; ++e) {
    const double weight = inflow_weight_[e] * mesh_.surfac[e];
    if (weight == 0.0) continue;
    const auto [gx, gy] = gradient(e);
    for (int k = 0; k < 3; ++k) {
      const int point = mesh_.ikle(e, k);
      inflow_mean_x_[point] += weight * gx;
      inflow_mean_y_[point] += weight * gy;
      inflow_mean_weight_[point] += weight;
    }
  }
  for (Vector* sum : {&inflow_mean_x_, &inflow_mean_y_, &inflow_mean_weight_}) parcom(*sum, InterfaceMode::sum, mesh_);
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (inflow_weight_[e] == 0.0) continue;
    double mx = 0.0, my = 0.0;
    for (int k = 0; k < 3; ++k) {
      const int point = mesh_.ikle(e, k);
      mx += inflow_mean_x_[point] / (3.0 * inflow_mean_weight_[point]);
      my += inflow_mean_y_[point] / (3.0 * inflow_mean_weight_[point]);
    }
    const int first = mesh_.ikle(e, 0);
    for (int k = 0; k < 3; ++k) {
      const int point = mesh_.ikle(e, k);
      removed.column(k)[e] =
          level(e, k) - mx * (mesh_.x[point] - mesh_.x[first]) - my * (mesh_.y[point] - mesh_.y[first]);
    }
  }
}

void PropagationStep::add_surface_hold(const Vector& level, Vector& result, double factor) {
  if (!state_.fluxes.holds_inflows) return;
  Vector& removed = hold_scratch_;
  remove_mean_plane([&](int e, int k) { return level[mesh_.ikle(e, k)]; }, removed);
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (inflow_weight_[e] == 0.0) continue;
    double gx = 0.0, gy = 0.0;
    for (int k = 0; k < 3; ++k) {
      const auto [bx, by] = shape_gradient(e, k);
      gx += removed.column(k)[e] * bx;
      gy += removed.column(k)[e] * by;
    }
    const double scale = factor * inflow_weight_[e] * mesh_.surfac[e];
    for (int k = 0; k < 3; ++k) {
      const auto [bx, by] = shape_gradient(e, k);
      result[mesh_.ikle(e, k)] += scale * (bx * gx + by * gy);
    }
  }
}

/// The increment's share of the flux that holds the surface beside the inflows.
void PropagationStep::carry_increment_beside_inflows() {
  const Vector& depth = flow_.hprop;
  Vector& zconv = state_.fluxes.zconv;
  for (int e = 0; e < mesh_.nelem; ++e) {
    if (inflow_weight_[e] == 0.0) continue;
    const int a = mesh_.ikle(e, 0), b = mesh_.ikle(e, 1), c = mesh_.ikle(e, 2);
    const double factor = inflow_weight_[e] / ((depth[a] + depth[b] + depth[c]) / 3.0);
    for (int k = 0; k < 3; ++k) zconv.column(k)[e] += factor * dh_[mesh_.ikle(e, k)];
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
  if (options_.celerity_scaling)
    link_weir_pairs(&pointwise_, &celerity_);
  else
    link_weir_pairs(nullptr, nullptr);
  quirval::solve(unk_, mat_, rhs_, options_.solver, reports_solver(), mesh_, workspace_);
  for (int k = 0; k < mat_.size(); ++k) mat_[k].links.clear();
  if (options_.celerity_scaling) os<"X=XY">({.x = dh_, .y = celerity_});
  if (state_.fluxes.holds_inflows) carry_increment_beside_inflows();

  for (Component& c : components_) set_continuity_velocity(c, c.velocity);
}

}  // namespace quirval::hydro
