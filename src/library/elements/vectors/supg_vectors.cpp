// The streamline-upwind terms "SUPG" and "SUPGDIVU", whose upwind vector is given for each element.
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

/// Wi = XMUL ∫ ((U, V) · ∇F) ((G, H) · ∇φi).
template <Discretisation elm, Discretisation velocity>
void upwind_advection(const VectorRequest& request) {
  // XMUL multiplies the advection of F first, and the upwind weight of the test function then
  // multiplies that product at the same place under the integral.
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto u = seen_by_gradients<elm>(cell.field<velocity>(*in.u));
    const auto v = seen_by_gradients<elm>(cell.field<velocity>(*in.v));
    // G and H have one value per triangle, so the upwind direction is constant within the cell and
    // only the gradient of φi can make this factor vary.
    const auto upwind =
        cell.along(cell.field<per_triangle>(*in.g), cell.field<per_triangle>(*in.h), test_function<elm>);
    return cell.integral(in.xmul * cell.along(u, v, cell.field<elm>(*in.f)) * upwind);
  });
}

// F takes the discretisation of the result, while U and V share one that may be poorer.
template <Discretisation elm, Discretisation velocity>
constexpr VectorCase advection_case(std::string_view name) {
  return {{name, elm, refuse_naming<'F', 'G', 'U'>},
          upwind_advection<elm, velocity>,
          {.f = elm, .g = per_triangle, .h = per_triangle, .u = velocity, .v = velocity}};
}

// Both VC03BB entries give a quasi-bubble result from a quasi-bubble F and differ only in the
// velocity. A linear result has an entry for a linear velocity alone.
constexpr VectorCase advection_cases[] = {
    advection_case<linear, linear>("VC03AA"),
    advection_case<quasi_bubble, linear>("VC03BB"),
    advection_case<quasi_bubble, quasi_bubble>("VC03BB"),
};

/// Wi = XMUL / 3 ∫ div(U, V) (F, G) · ∇φi.
void upwind_divergence(const VectorRequest& request) {
  // The velocity, F and G leave nothing that varies within the triangle, so the integral is a
  // constant times the area. With XMUL = 3, div(U, V) = 2 and (F, G) = (1, 0), Wi is 2 × area ×
  // ∂φi/∂x, and the three values sum to zero.
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto divergence = cell.dx(cell.field<linear>(*in.u)) + cell.dy(cell.field<linear>(*in.v));
    const double f = cell.field<per_triangle>(*in.f), g = cell.field<per_triangle>(*in.g);
    return cell.integral(in.xmul / 3 * divergence * cell.along(f, g, test_function<linear>));
  });
}

// The upwind vector is (F, G) here, not (G, H) as in the advection cases.
constexpr VectorCase divergence_cases[] = {{{"VC16AA", linear, refuse_naming<'F', 'U'>},
                                            upwind_divergence,
                                            {.f = per_triangle, .g = per_triangle, .u = linear, .v = linear}}};

}  // namespace

void supg_vectors(const VectorRequest& request) { dispatch(advection_cases, request); }
void supg_divergence_vectors(const VectorRequest& request) { dispatch(divergence_cases, request); }

}  // namespace quirval::forms
