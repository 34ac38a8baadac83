// "MASBAS": Wi = XMUL ∫ φi, and "MASVEC": Wi = XMUL ∫ F φi.
#include "frame/stop.h"
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

/// ∫ f φi over the true length, area or volume.
template <Discretisation elm, class CellType>
auto mass_of(const CellType& cell, const auto& f) {
  // The choice is made at compile time by whether the cell type has a member h. Such cells
  // integrate without the height of the layer, so it is multiplied in; giving another cell type a
  // member of that name would change its result.
  if constexpr (requires { cell.h; })
    return cell.integral(f * cell.h * test_function<elm>);
  else
    return cell.integral(f * test_function<elm>);
}

template <class CellType, Discretisation elm>
void basis(const VectorRequest& request) {
  // XMUL takes the place of the field, as a constant, so no input vector is read.
  request.on_every<CellType>([xmul = request.in.xmul](const CellType& cell) { return mass_of<elm>(cell, xmul); });
}

// "MASBAS2" weighs each point by the height of the layer on its own vertical.

bool is_lumped(const VectorRequest& request) { return request.formula.column(7) == '2'; }

void lumped_prisms(const VectorRequest& request) {
  request.on_every<Prism>([xmul = request.in.xmul](const Prism& cell) {
    // Points k and k + 3 share one vertical and so get the same value. A vertical stands for a
    // third of the area, split between its two points, hence the 6. With XMUL 1, area 12 and
    // heights 3, 6 and 9, the verticals give 6, 12 and 18 to each of their points.
    return tabulate<LocalVector<6>>([&](int k) { return xmul / 6 * cell.area() * cell.h[k % 3]; });
  });
}

void lumped_tetrahedra(const VectorRequest& request) {
  // The row admits any tetrahedron, but the sum below relies on elements stacked over a base mesh,
  // so the other kinds stop here.
  if (request.ielm1 != cut_tetrahedron)
    fail({.fr = "\nFORMULE INCONNUE DANS VC00TT :{}\nAVEC ELEMENT : {}",
          .en = "\nUNKNOWN FORMULA IN VC00TT:{}\nWITH ELEMENT: {}"},
         request.formula.text(), request.ielm1);
  request.on_every<Tetrahedron>([xmul = request.in.xmul](const Tetrahedron& cell) {
    // Elements that differ by a multiple of the number of base triangles stand over the same
    // triangle: with 100 of them, element 250 is above triangle 50.
    const double base_area = cell.mesh.surfac[cell.element % cell.mesh.base.nelem];
    const auto h = cell.layer_heights();
    // With three tetrahedra to a prism there are twelve shares. If the height is the same
    // everywhere, they add up to base_area times h, the volume of the prism.
    return tabulate<LocalVector<4>>([&](int k) { return xmul / 12 * base_area * h[k]; });
  });
}

// These kernels have no refusal of their own because they read no field. A request that fits no
// row gets the general message.
constexpr VectorKernel vc00tt{"VC00TT", any_tetrahedron};
constexpr VectorKernel vc00pp{"VC00PP", prism};

// The lumped rows must come before the plain ones, which have no condition and would take
// "MASBAS2" as well. The other discretisations do not look at column 7, so both names give them
// the same result.
constexpr VectorCase basis_cases[] = {
    {{"MASBAS_TRIANGLE", linear}, basis<Triangle, linear>},
    {{"MASBAS_BUBBLE", quasi_bubble}, basis<Triangle, quasi_bubble>},
    {{"MASBAS_QUADRATIC", quadratic}, basis<Triangle, quadratic>},
    {vc00tt, lumped_tetrahedra, {}, is_lumped},
    {vc00tt, basis<Tetrahedron, tetrahedron>},
    {vc00pp, lumped_prisms, {}, is_lumped},
    {vc00pp, basis<Prism, prism>},
    {{"MASBAS_SIDE_TRIANGLE", lateral_triangle}, basis<BoundaryTriangle, lateral_triangle>},
    {{"MASBAS_SIDE_QUAD", lateral_quadrilateral}, basis<SideQuadrilateral, lateral_quadrilateral>},
};

// `f` is how F is read and follows the result unless given. A code such as per_triangle makes F
// one constant for each element.
template <class CellType, Discretisation elm, Discretisation f = elm>
void weighted(const VectorRequest& request) {
  request.on_every<CellType>(
      [&in = request.in](const CellType& cell) { return mass_of<elm>(cell, in.xmul * cell.template field<f>(*in.f)); });
}

void weighted_by_local_values(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    // F is read from its own columns in each element, so neighbours may hold different values at a
    // point they share.
    return mass_of<linear>(cell, in.xmul * cell.local_field<linear>(*in.f));
  });
}

void weighted_by_trace(const VectorRequest& request) {
  request.on_every<BoundarySegment>([&in = request.in](const BoundarySegment& cell) {
    // F is numbered over the domain here, so its values at the ends of the segment are fetched
    // with trace instead of field.
    return mass_of<boundary_linear>(cell, in.xmul * cell.trace<boundary_linear>(*in.f));
  });
}

/// F times the value of G on the face.
void weighted_twice(const VectorRequest& request) {
  request.on_every<BoundaryTriangle>([&in = request.in](const BoundaryTriangle& cell) {
    // G is constant on the face, so it scales all three values alike.
    const double g = cell.field<per_boundary_triangle>(*in.g);
    return mass_of<boundary_triangle>(cell, in.xmul * g * cell.field<boundary_triangle>(*in.f));
  });
}

/// One value for the element: the share of one vertex.
void weighted_quarter(const VectorRequest& request) {
  request.on_every<Tetrahedron>([&in = request.in](const Tetrahedron& cell) {
    // F is constant in the element, so each vertex would receive a quarter of its integral. With
    // XMUL 1, F 2 and volume 6, the single value is 3.
    return LocalVector<1>{{cell.integral(in.xmul / 4 * cell.field<per_tetrahedron>(*in.f))}};
  });
}

bool f_is_discontinuous(const VectorRequest& request) { return is_held_by_element<linear>(*request.in.f); }
bool with_g(const VectorRequest& request) { return request.formula.column(7) == '2'; }
// The exact opposite of with_g, so that one and only one of the two boundary triangle rows can
// apply to a formula.
bool without_g(const VectorRequest& request) { return !with_g(request); }

void refuse_on_tetrahedra(std::string_view kernel, const VectorRequest& request) {
  say_close_heading(kernel);
  refuse_f(*request.in.f);
}

constexpr auto refuse = refuse_unavailable<'F'>;
constexpr VectorKernel vc01oo{"VC01OO", boundary_linear, refuse};
constexpr VectorKernel vc01aa{"VC01AA", linear, refuse};
constexpr VectorKernel vc01bb{"VC01BB", quasi_bubble, refuse};
// The results per_tetrahedron and any_tetrahedron have separate kernels, because the first stores
// one value for each element and the second one for each vertex.
constexpr VectorKernel vc01tt0{"VC01TT0", per_tetrahedron, refuse_on_tetrahedra};
constexpr VectorKernel vc01tt{"VC01TT", any_tetrahedron, refuse_on_tetrahedra};
constexpr VectorKernel vc01pp{"VC01PP", prism, refuse_f};
constexpr VectorKernel vc01ft{"VC01FT", any_boundary_triangle, refuse};
constexpr VectorKernel vc01ft2{"VC01FT2", any_boundary_triangle, refuse};
constexpr VectorKernel vc01ff{"VC01FF", lateral_quadrilateral, refuse};

// On triangles a per_triangle F may have one column, a constant, or three, its own vertex values.
// The three-column form must also be recorded as linear; if it is not, no row fits and vc01aa
// refuses F.
constexpr VectorCase weighted_cases[] = {
    {vc01aa, weighted<Triangle, linear>, {.f = linear}},
    {vc01aa, weighted<Triangle, linear, per_triangle>, {.f = with_columns(1, per_triangle)}},
    {vc01aa, weighted_by_local_values, {.f = with_columns(3, per_triangle)}, f_is_discontinuous},
    {vc01bb, weighted<Triangle, quasi_bubble, linear>, {.f = linear}},
    {vc01bb, weighted<Triangle, quasi_bubble>, {.f = quasi_bubble}},
    {vc01oo, weighted<BoundarySegment, boundary_linear, per_boundary_segment>, {.f = per_boundary_segment}},
    {vc01oo, weighted<BoundarySegment, boundary_linear>, {.f = boundary_linear}},
    {vc01oo, weighted_by_trace, {.f = linear_along_boundary}},
    {vc01tt0, weighted_quarter, {.f = per_tetrahedron}},
    {vc01tt, weighted<Tetrahedron, tetrahedron, per_tetrahedron>, {.f = per_any_tetrahedron}},
    {vc01tt, weighted<Tetrahedron, tetrahedron>, {.f = any_tetrahedron}},
    {vc01pp, weighted<Prism, prism>, {.f = prism}},
    {vc01ft, weighted<BoundaryTriangle, boundary_triangle>, {.f = any_boundary_triangle}, without_g},
    {vc01ft2, weighted_twice, {.f = any_boundary_triangle, .g = per_boundary_triangle}, with_g},
    {vc01ff, weighted<SideQuadrilateral, lateral_quadrilateral>, {.f = lateral_quadrilateral}},
};

}  // namespace

void basis_mass_vectors(const VectorRequest& request) { dispatch(basis_cases, request); }
void weighted_mass_vectors(const VectorRequest& request) { dispatch(weighted_cases, request); }

}  // namespace quirval::forms
