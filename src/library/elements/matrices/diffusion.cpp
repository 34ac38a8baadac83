// "MATDIF": Aij = XMUL ∫ ∇φi · K ∇ψj. On triangles the viscosity K is U: one value, or the tensor (xx, yy, xy).
#include "frame/stop.h"
#include "library/elements/matrices/diffusion_3d.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

/// ν ∇φ · ∇ψ
template <Discretisation elm>
auto isotropic_form(const Triangle& cell, const auto& nu) {
  const auto phi = test_function<elm>;
  const auto psi = trial_function<elm>;
  return nu * (cell.dx(phi) * cell.dx(psi) + cell.dy(phi) * cell.dy(psi));
}

/// ∇φ · K ∇ψ
template <Discretisation elm, Discretisation viscosity>
auto tensor_form(const Triangle& cell, const Vector& tensor) {
  const auto phi = test_function<elm>;
  const auto psi = trial_function<elm>;
  // The columns hold xx, yy and xy in that order. The one xy serves both off-diagonal places, so K
  // is symmetric and `diffuse` may integrate the result as a symmetric matrix.
  const auto xx = cell.field<viscosity>(tensor, 0), yy = cell.field<viscosity>(tensor, 1),
             xy = cell.field<viscosity>(tensor, 2);
  return cell.dx(phi) * cell.along(xx, xy, psi) + cell.dy(phi) * cell.along(xy, yy, psi);
}

/// The option "MON" acts on linear triangles only.
template <Discretisation elm>
ElementMatrixKinds diffuse(const MatrixRequest& request, const auto& form) {
  const double xmul = request.in.xmul;
  const auto matrix = [=](const Triangle& cell) { return cell.symmetric_integral(xmul * form(cell)); };
  // For the other elements this branch is not compiled, and a formula with "MON" gets the same
  // matrix as one without it.
  if constexpr (elm == linear)
    if (request.formula.has(14, "MON"))
      return on_every<Triangle>(request, [=](const Triangle& cell) {
        auto clipped = matrix(cell);
        clipped.make_monotone(xmul);
        return clipped;
      });
  return on_every<Triangle>(request, matrix);
}

template <Discretisation elm, Discretisation viscosity>
ElementMatrixKinds isotropic(const MatrixRequest& request) {
  return diffuse<elm>(request, [&u = *request.in.u](const Triangle& cell) {
    return isotropic_form<elm>(cell, seen_by_gradients<elm>(cell.field<viscosity>(u)));
  });
}

template <Discretisation elm, Discretisation viscosity>
ElementMatrixKinds anisotropic(const MatrixRequest& request) {
  return diffuse<elm>(request,
                      [&u = *request.in.u](const Triangle& cell) { return tensor_form<elm, viscosity>(cell, u); });
}

/// "MATDIFUV": the viscosity is U · V.
ElementMatrixKinds product_viscosity(const MatrixRequest& request) {
  return diffuse<linear>(request, [&u = *request.in.u, &v = *request.in.v](const Triangle& cell) {
    // Linear functions have constant gradients on a triangle, so the integral needs no more than
    // the mean of the viscosity. It has to be the mean of the product: with U and V both (0, 0, 3)
    // at the corners, that is 1.5, while the product of the means is 1.
    return isotropic_form<linear>(cell, cell.mean(cell.field<linear>(u) * cell.field<linear>(v)));
  });
}

// Called by `dispatch` with the name of the first row that suits all but the fields. The rows for
// tetrahedra and prisms list no fields in this table, and their functions make their own checks.
void refuse_viscosity(std::string_view kernel, const FormulaInputs& in) {
  if (kernel == "MT02AA_2")
    fail({.fr = "MT02AA_2 (IXOR) : TYPES NON PREVUS", .en = "MT02AA_2 (IXOR) : TYPES NOT AVAILABLE"});
  if (kernel == "MT02CC")
    fail({.fr = "MT02CC (IXOR) :TYPE DE VISCOSITE NON PREVU: {I6}{I6}",
          .en = "MT02CC (IXOR) :TYPE OF VISCOSITY NOT AVAILABLE: {I6}{I6}"},
         in.u->elm(), in.u->columns());
  fail({.fr = "{} (IXOR) : TYPE DE VISCOSITE NON PREVU : {I6}{I6}",
        .en = "{} (IXOR) : TYPE OF VISCOSITY NOT AVAILABLE : {I6}{I6}"},
       kernel, in.u->elm(), in.u->columns());
}

/// "MATDIF3": the tensor V of each element, weighted by U, which is linear inside each element.
ElementMatrixKinds weighted_tensor(const MatrixRequest& request) {
  // The table has checked that U has three columns per triangle. Its `dimdisc` must also say that
  // these are the corner values of a linear function, since a tensor has the same shape.
  if (request.in.u->dimdisc != code_of(linear)) refuse_viscosity("MT02AA_2", request.in);
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    // Corner values of 1, 2 and 3 give a weight of 2. The tensor and the gradients are constant on
    // the triangle, so taking the mean does not change the integral.
    const double weight = cell.mean(cell.local_field<linear>(*in.u));
    return cell.symmetric_integral(in.xmul * weight * tensor_form<linear, per_triangle>(cell, *in.v));
  });
}

// The number of columns is what tells a single viscosity from a tensor, and so `isotropic` from
// `anisotropic` in rows that otherwise match.
constexpr Accepted scalar(Discretisation elm) { return with_columns(1, elm); }
constexpr Accepted tensor(Discretisation elm) { return with_columns(3, elm); }

bool weighted(const Formula& formula) { return formula.column(7) == '3'; }
// Also true of "MATDIFUV", so the product row has to come before the plain ones in the table, or U
// alone would be taken as the viscosity.
bool plain(const Formula& formula) { return !weighted(formula); }
bool of_product(const Formula& formula) { return formula.has(7, "UV"); }
bool split(const Formula& formula) { return formula.column(7) == '*'; }

// The first row that suits wins. "MT02PP" sets no condition, so "MT02PP_STAR" has to stand above
// it, or a formula with '*' would get the unsplit operator.
constexpr MatrixKernel kernels[] = {
    {"MT02AA", linear, linear, product_viscosity, {.u = scalar(linear), .v = linear}, of_product},
    {"MT02AA", linear, linear, isotropic<linear, linear>, {.u = scalar(linear)}, plain},
    {"MT02AA", linear, linear, isotropic<linear, per_triangle>, {.u = scalar(per_triangle)}, plain},
    {"MT02AA", linear, linear, anisotropic<linear, linear>, {.u = tensor(linear)}, plain},
    {"MT02AA", linear, linear, anisotropic<linear, per_triangle>, {.u = tensor(per_triangle)}, plain},
    {"MT02AA_2", linear, linear, weighted_tensor, {.u = tensor(per_triangle), .v = tensor(per_triangle)}, weighted},
    {"MT02BB", quasi_bubble, quasi_bubble, isotropic<quasi_bubble, linear>, {.u = scalar(linear)}},
    {"MT02BB", quasi_bubble, quasi_bubble, anisotropic<quasi_bubble, linear>, {.u = tensor(linear)}},
    {"MT02CC", quadratic, quadratic, isotropic<quadratic, linear>, {.u = scalar(linear)}},
    {"MT02CC", quadratic, quadratic, anisotropic<quadratic, linear>, {.u = tensor(linear)}},
    {"MT02TT", any_tetrahedron, any_tetrahedron, tetrahedron_diffusion},
    {"MT02PP_STAR", prism, prism, split_prism_diffusion, {}, split},
    {"MT02PP", prism, prism, prism_diffusion},
};

}  // namespace

ElementMatrixKinds diffusion_matrices(const MatrixRequest& request) {
  return dispatch(kernels, request, refuse_viscosity);
}

}  // namespace quirval::forms
