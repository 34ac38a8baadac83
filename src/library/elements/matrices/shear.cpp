// "MATFGUG", on boundary segments: Aij = −XMUL ∫ a τ φi ∂ψj/∂s ds, where a is the component of (U, V) along the unit
// vector (F, G) of the segment and τ the magnitude of its other component, both interpolated between the ends.
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

constexpr double slowest_flow = 1e-5;  // m/s

ElementMatrixKinds shear(const MatrixRequest& request) {
  for (const LetteredField direction : {LetteredField{'F', *request.in.f}, {'G', *request.in.g}})
    if (direction.field.size() < request.mesh.neleb) refuse_discretisation("MT0900", direction);

  return on_every<BoundarySegment>(request, [&in = request.in](const BoundarySegment& cell) {
    const auto u = cell.trace<boundary_linear>(*in.u), v = cell.trace<boundary_linear>(*in.v);
    const auto a = cell.field<per_boundary_segment>(*in.f) * u + cell.field<per_boundary_segment>(*in.g) * v;
    Field<boundary_linear> tau;
    for (int end = 0; end < 2; ++end) {
      const double speed_squared = u[end] * u[end] + v[end] * v[end];
      if (std::sqrt(speed_squared) <= slowest_flow) return LocalMatrix<2>{};
      tau[end] = std::sqrt(std::max(speed_squared - a[end] * a[end], 0.0));
    }
    return cell.integral(-in.xmul * a * tau * test_function<boundary_linear> *
                         cell.ds(trial_function<boundary_linear>));
  });
}

constexpr MatrixKernel kernels[] = {{"MT0900", boundary_linear, boundary_linear, shear, {.u = linear, .v = linear}}};

void refuse(std::string_view kernel, const FormulaInputs& in) { refuse_discretisation(kernel, {'U', *in.u}); }

}  // namespace

ElementMatrixKinds shear_matrices(const MatrixRequest& request) { return dispatch(kernels, request, refuse); }

}  // namespace quirval::forms
