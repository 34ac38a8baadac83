// "MATUGH": Aij = XMUL ∫ ψj ((U, V) · ∇φi) ∂F, the streamline weighting of a gradient.
#include "library/elements/matrices/derivative/component.h"

namespace quirval::forms {
namespace {

// Each triangle gives XMUL times the derivative of F along one axis, times the column function,
// times the derivative of the row function along (U, V). Rows and columns play different parts, so
// the matrix is not symmetric.
template <Discretisation rows, Discretisation cols, Discretisation field, Discretisation velocity>
ElementMatrixKinds upwind_gradient(const MatrixRequest& request) {
  // The axis depends on the request and not on the triangle, so it is worked out once, before the
  // loop.
  return on_every<Triangle>(request, [&in = request.in, axis = horizontal_axis(request)](const Triangle& cell) {
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v);
    const auto slope = cell.d(axis, cell.field<field>(*in.f));
    return cell.integral(in.xmul * slope * trial_function<cols> * cell.along(u, v, test_function<rows>));
  });
}

// Passes the same discretisations to the kernel and to its accepted fields, so that `dispatch`
// cannot choose a kernel that would read F, U or V as another type.
template <Discretisation rows, Discretisation cols, Discretisation field, Discretisation velocity>
constexpr MatrixKernel row(std::string_view name) {
  return {name, rows, cols, upwind_gradient<rows, cols, field, velocity>, {.f = field, .u = velocity, .v = velocity}};
}

constexpr MatrixKernel kernels[] = {
    row<linear, linear, linear, per_triangle>("MT12AA"),
    row<linear, linear, linear, linear>("MT12AA"),
    row<linear, quasi_bubble, linear, per_triangle>("MT12AB"),
    row<linear, quasi_bubble, linear, quasi_bubble>("MT12AB"),
    row<linear, quadratic, linear, per_triangle>("MT12AC"),
    row<linear, quadratic, linear, quadratic>("MT12AC"),
    row<quasi_bubble, linear, quasi_bubble, per_triangle>("MT12BA"),
    row<quasi_bubble, linear, quasi_bubble, linear>("MT12BA"),
    row<quasi_bubble, quasi_bubble, linear, per_triangle>("MT12BB"),
    row<quasi_bubble, quasi_bubble, linear, quasi_bubble>("MT12BB"),
    row<quasi_bubble, quasi_bubble, quasi_bubble, per_triangle>("MT12BB"),
    row<quasi_bubble, quasi_bubble, quasi_bubble, quasi_bubble>("MT12BB"),
};

void refuse(std::string_view kernel, const FormulaInputs& in) {
  if (kernel == "MT12AA")
    fail({.fr = "MT12AA (IXOR) :\nCOMBINAISON DE F ET U: {I6}  {I6} NON PREVUE",
          .en = "MT12AA (IXOR) :\nCOMBINATION OF F AND U: {I6}  {I6} NOT AVAILABLE"},
         in.f->elm(), in.u->elm());
  // One name covers several rows, so F is to blame only if none of them takes it. For "MT12BB" a
  // quasi-bubble F suits the last two rows, so the refusal names U; a quadratic F suits none, so
  // it names F.
  const bool takes_f = std::ranges::any_of(
      kernels, [&](const MatrixKernel& row) { return row.name == kernel && row.fields.f.admits(*in.f); });
  refuse_code(kernel, takes_f ? LetteredField{'U', *in.u} : LetteredField{'F', *in.f});
}

}  // namespace

ElementMatrixKinds upwind_gradient_matrices(const MatrixRequest& request) { return dispatch(kernels, request, refuse); }

}  // namespace quirval::forms
