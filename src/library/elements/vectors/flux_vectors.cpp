// The three terms of the divergence theorem for the flux F (U, V): "DIVQ" + "HUGRADP" = "FLUBDF". "FLUBOR" is the
// boundary term of (U, V) alone.
#include "frame/stop.h"
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

/// Wi = XMUL ∫ div(F (U, V)) φi.
template <Discretisation velocity>
void divergence(const VectorRequest& request) {
  // XMUL is folded into F here, so it must not be applied again in the integral.
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto f = in.xmul * cell.field<linear>(*in.f);
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v);
    // The divergence of a product has two parts, F div(U, V) and (U, V) · ∇F. The call to along
    // supplies the second, without which a varying F would be treated as constant in each element.
    return cell.integral((f * (cell.dx(u) + cell.dy(v)) + cell.along(u, v, f)) * test_function<linear>);
  });
}

constexpr VectorKernel vc15aa{"VC15AA", linear, refuse_naming<'F', 'U'>};

constexpr VectorCase divergence_cases[] = {
    {vc15aa, divergence<linear>, {.f = linear, .u = linear, .v = linear}},
    {vc15aa, divergence<quasi_bubble>, {.f = linear, .u = quasi_bubble, .v = quasi_bubble}},
};

/// The flux of "HUGRADP", by the character in column 8.
enum class Flux : char {
  carried = ' ',        ///< F (U, V)
  both = '2',           ///< F ((U, V) + G ∇H)
  down_gradient = '3',  ///< F G ∇H
};

template <Flux flux>
bool asks_for(const VectorRequest& request) {
  // A character that is none of the three enumerators is still a valid value of Flux. It simply
  // equals none of them, so no row is chosen.
  return Flux{request.formula.column(8)} == flux;
}

/// Wi = XMUL ∫ flux · ∇φi. A richer velocity is read at the vertices.
template <Flux flux, Held held = Held::by_point>
void depth_flux(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto phi = test_function<linear>;
    const auto f = cell.field<linear>(*in.f);
    // The gradient of a linear test function is constant in a triangle, so the mean of the flux is
    // enough for the integral. It has to be the mean of the product: if F and q are both 1 at one
    // vertex and 0 at the others, that is 1/6, while the product of the means is 1/9. XMUL enters
    // here, once for each part of the flux.
    const auto times_f = [&](OptionalField q) { return in.xmul * cell.mean(f * cell.field<linear>(*q)); };
    // The two parts are lambdas so that only the fields of the chosen flux are dereferenced. With
    // '3' in column 8, U and V are not read; with a blank, G and H are not.
    const auto carried = [&] { return cell.along(times_f(in.u), times_f(in.v), phi); };
    const auto down_gradient = [&] {
      const auto h = field_held<linear, held>(cell, *in.h);
      // H is linear in the element, so its slope is constant there and can be multiplied by the
      // mean of F G.
      const double conductance = times_f(in.g);
      return cell.along(conductance * cell.dx(h), conductance * cell.dy(h), phi);
    };
    if constexpr (flux == Flux::carried)
      return cell.integral(carried());
    else if constexpr (flux == Flux::down_gradient)
      return cell.integral(down_gradient());
    else
      return cell.integral(carried() + down_gradient());
  });
}

template <Flux flux, Held held = Held::by_point>
constexpr VectorCase depth_flux_case(void (*refuse)(std::string_view, const VectorRequest&)) {
  // Only the fields that this flux reads are given a requirement here. This has to stay in step
  // with what depth_flux dereferences.
  AcceptedFields fields{.f = linear};
  if (flux != Flux::down_gradient) fields.u = fields.v = {linear, quasi_bubble};
  if (flux != Flux::carried) {
    fields.g = linear;
    // An H with its own values in each element needs three columns, one for each vertex.
    fields.h = held == Held::by_point ? Accepted(linear) : with_columns(3, per_triangle);
  }
  return {{"VC19AA", linear, refuse}, depth_flux<flux, held>, fields, asks_for<flux>};
}

// The condition on column 8 removes the rows of the other fluxes, so a refusal comes from a row of
// the flux asked for and lists the fields which that flux reads. The two forms of H need separate
// rows because they are read differently.
constexpr VectorCase depth_flux_cases[] = {
    depth_flux_case<Flux::carried>(refuse_naming<'F', 'U', 'V'>),
    depth_flux_case<Flux::both>(refuse_naming<'F', 'G', 'H', 'U', 'V'>),
    depth_flux_case<Flux::both, Held::by_element>(refuse_naming<'F', 'G', 'H', 'U', 'V'>),
    depth_flux_case<Flux::down_gradient>(refuse_naming<'F', 'G', 'H'>),
    depth_flux_case<Flux::down_gradient, Held::by_element>(refuse_naming<'F', 'G', 'H'>),
};

/// A field on a boundary element, whether it is numbered along the boundary or over the domain.
template <Discretisation elm>
Field<elm> on_boundary(const auto& cell, const Vector& values) {
  // Both codes go through linear_of because discharge reads a boundary_quadratic F as
  // boundary_linear, and a direct comparison would send that F to trace. The choice is made at run
  // time from the vector itself, so one instance serves both numberings.
  const bool along_boundary = linear_of(values.elm()) == linear_of(elm);
  return along_boundary ? cell.template field<elm>(values) : cell.template trace<elm>(values);
}

/// XMUL (U, V) · n.
template <Discretisation velocity>
auto outflow(const auto& cell, const FormulaInputs& in) {
  // XMUL is already included, so callers must not multiply by it again. Each component picks its
  // numbering separately.
  return in.xmul * (on_boundary<velocity>(cell, *in.u) * cell.n(0) + on_boundary<velocity>(cell, *in.v) * cell.n(1));
}

/// Wi = XMUL ∫ (U, V) · n φi.
template <class CellType, Discretisation elm>
void boundary_flux(const VectorRequest& request) {
  request.on_every<CellType>([&in = request.in](const CellType& cell) {
    // The integral over a side quadrilateral does not include the height of the layer, so it is
    // multiplied in here. The other boundary elements need no such factor.
    if constexpr (elm == lateral_quadrilateral)
      return cell.integral(cell.h * outflow<elm>(cell, in) * test_function<elm>);
    else
      return cell.integral(outflow<elm>(cell, in) * test_function<elm>);
  });
}

template <char... letters>
void refuse_on_segments(std::string_view kernel, const VectorRequest& request) {
  say_close_heading(kernel);
  refuse_fields({lettered(letters, request.in)...});
}

// U and V share one requirement. The default leaves F without one, for the kernels that do not
// read it.
constexpr AcceptedFields velocity_on(Accepted codes, Accepted f = {}) { return {.f = f, .u = codes, .v = codes}; }

constexpr VectorKernel vc05oo{"VC05OO", boundary_linear, refuse_on_segments<'U', 'V'>};
constexpr VectorKernel vc05ft{"VC05FT", lateral_triangle, refuse_unavailable<'U'>};
constexpr VectorKernel vc05ff{"VC05FF", lateral_quadrilateral, refuse_unavailable<'U'>};

// Rows come in pairs, with the velocity numbered along the boundary and then over the domain. Both
// call the same function, because on_boundary tells them apart.
constexpr VectorCase boundary_flux_cases[] = {
    {vc05oo, boundary_flux<BoundarySegment, boundary_linear>, velocity_on(boundary_linear)},
    {vc05oo, boundary_flux<BoundarySegment, boundary_linear>, velocity_on(linear_along_boundary)},
    {vc05ft, boundary_flux<BoundaryTriangle, lateral_triangle>, velocity_on(lateral_triangle)},
    {vc05ft, boundary_flux<BoundaryTriangle, lateral_triangle>, velocity_on(cut_tetrahedron)},
    {vc05ff, boundary_flux<SideQuadrilateral, lateral_quadrilateral>, velocity_on(lateral_quadrilateral)},
    {vc05ff, boundary_flux<SideQuadrilateral, lateral_quadrilateral>, velocity_on(prism)},
};

/// Wi = XMUL ∫ F (U, V) · n φi. F is read at the ends of the segment only.
template <Discretisation velocity>
void discharge(const VectorRequest& request) {
  request.on_every<BoundarySegment>([&in = request.in](const BoundarySegment& cell) {
    // F is linear even when the velocity is quadratic, and so is the test function, so each
    // segment gives two values in either case.
    const auto f = on_boundary<boundary_linear>(cell, *in.f);
    return cell.integral(f * outflow<velocity>(cell, in) * test_function<boundary_linear>);
  });
}

constexpr VectorKernel vc10oo{"VC10OO", boundary_linear, refuse_on_segments<'F', 'U', 'V'>};

// A velocity given over the domain is paired only with an F given over the domain. If F is
// numbered along the boundary, the velocity must be too; other mixtures end in the refusal that
// lists F, U and V.
constexpr VectorCase discharge_cases[] = {
    {vc10oo, discharge<boundary_linear>, velocity_on(linear_along_boundary, linear_along_boundary)},
    {vc10oo, discharge<boundary_linear>, velocity_on(boundary_linear, linear_along_boundary)},
    {vc10oo, discharge<boundary_linear>, velocity_on(boundary_linear, boundary_linear)},
    {vc10oo, discharge<boundary_quadratic>, velocity_on(quadratic, linear_along_boundary)},
    {vc10oo, discharge<boundary_quadratic>, velocity_on(boundary_quadratic, linear_along_boundary)},
    {vc10oo, discharge<boundary_quadratic>, velocity_on(boundary_quadratic, boundary_quadratic)},
};

}  // namespace

void divergence_vectors(const VectorRequest& request) { dispatch(divergence_cases, request); }

void depth_flux_vectors(const VectorRequest& request) {
  // An unknown character in column 8 fails the condition of every row, so dispatch would find no
  // kernel to refuse it and would give only the general message. Testing it first lets the message
  // show the formula under the kernel's name. For a result that is not linear, dispatch reports
  // the discretisation instead.
  const bool known =
      asks_for<Flux::carried>(request) || asks_for<Flux::both>(request) || asks_for<Flux::down_gradient>(request);
  if (!known && request.ielm1 == linear)
    fail({.fr = "VC19AA (IXOR) :\nFORMULE : {} NON PREVUE", .en = "VC19AA (IXOR):\nFORMULA: {} UNEXPECTED"},
         request.formula.text());
  dispatch(depth_flux_cases, request);
}

void boundary_flux_vectors(const VectorRequest& request) { dispatch(boundary_flux_cases, request); }
void boundary_discharge_vectors(const VectorRequest& request) { dispatch(discharge_cases, request); }

}  // namespace quirval::forms
