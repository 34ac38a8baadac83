// "MASUPG": Aij = XMUL ∫ ((F, G) · ∇φi) ((U, V) · ∇ψj), with the upwind vector (F, G) given per element.
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

template <Discretisation elm, Discretisation velocity>
ElementMatrixKinds supg(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    const double f = cell.field<per_triangle>(*in.f), g = cell.field<per_triangle>(*in.g);
    const auto u = seen_by_gradients<elm>(cell.field<velocity>(*in.u));
    const auto v = seen_by_gradients<elm>(cell.field<velocity>(*in.v));
    // (F, G) acts on the row and (U, V) on the column, so exchanging i and j gives another value
    // and both triangles of the matrix are stored: 6 off-diagonal terms for 3 points.
    return cell.integral(in.xmul * cell.along(f, g, test_function<elm>) * cell.along(u, v, trial_function<elm>));
  });
}

template <Discretisation elm, Discretisation velocity>
constexpr MatrixKernel row(std::string_view name) {
  // U and V share one discretisation in every row. F and G must hold one value per triangle,
  // because `supg` reads them as plain numbers.
  return {name, elm, elm, supg<elm, velocity>, {.f = per_triangle, .g = per_triangle, .u = velocity, .v = velocity}};
}

constexpr MatrixKernel kernels[] = {
    row<linear, linear>("MT03AA"),       row<linear, quasi_bubble>("MT03AA"),
    row<quasi_bubble, linear>("MT03BB"), row<quasi_bubble, quasi_bubble>("MT03BB"),
    row<quadratic, linear>("MT03CC"),    row<quadratic, quadratic>("MT03CC"),
};

// U stands for both velocity components in the message.
void refuse(std::string_view kernel, const FormulaInputs& in) {
  refuse_case(kernel, {{'F', *in.f}, {'G', *in.g}, {'U', *in.u}});
}

}  // namespace

ElementMatrixKinds supg_matrices(const MatrixRequest& request) { return dispatch(kernels, request, refuse); }

}  // namespace quirval::forms
