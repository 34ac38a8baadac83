// "VGRADP": Wi = XMUL ∫ (U, V, W) · ∇φi, which with "FLUBOR" gives the divergence of a flux.
#include "frame/stop.h"
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

/// A '2' in column 8: on triangles the flux is U ∇V, and along layers it is (U, V) + F H.
bool is_second_form(const VectorRequest& request) { return request.formula.column(8) == '2'; }
bool is_along_layers(const VectorRequest& request) { return request.formula.has(14, "HOR"); }
// HOR and TOT are looked for at the same column, so a formula can satisfy one of them at most.
bool is_total(const VectorRequest& request) { return request.formula.has(14, "TOT"); }

/// For a field that is read whatever its code.
void require_room(std::string_view kernel, const LetteredField& given, int size, int columns) {
  // Only the number of rows and columns is tested here. It keeps the kernels from reading past the
  // end of a field that the table of cases does not list.
  if (given.field.size() < size || given.field.columns() < columns) refuse_discretisation(kernel, given);
}

// The gradient of a linear test function is constant, so only the mean of the flux matters and the
// result is exact for a linear velocity. Vertex values 1, 2 and 3 of U act as 2 over the whole
// triangle.
void on_triangles(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const double u = cell.mean(cell.field<linear>(*in.u)), v = cell.mean(cell.field<linear>(*in.v));
    return cell.integral(cell.along(in.xmul * u, in.xmul * v, test_function<linear>));
  });
}

// `held` tells whether V is read through the points or has its own three values in each triangle.
// ∇V is constant in both cases, so U again enters by its mean.
template <Discretisation u, Held held>
void down_gradient(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto v = field_held<linear, held>(cell, *in.v);
    const double weight = in.xmul * cell.mean(cell.field<u>(*in.u));
    return cell.integral(weight * cell.along(cell.dx(v), cell.dy(v), test_function<linear>));
  });
}

// Zero stands for a V held by point, and the code of `linear` for one held by element.
// `gradient_flux` treats every nonzero code as the second kind, so others must be refused before
// that choice.
void check_dimdisc(const Vector& v) {
  if (v.dimdisc != 0 && v.dimdisc != code_of(linear))
    fail({.fr = "VC04AA : V%DIMDISC= {I6}\nCAS NON PREVU", .en = "VC04AA: V%DIMDISC={I6}\nCASE NOT IMPLEMENTED"},
         v.dimdisc);
}

/// Wi = XMUL ∫ U ∇V · ∇φi.
template <Discretisation u>
void gradient_flux(const VectorRequest& request) {
  const Vector& v = *request.in.v;
  check_dimdisc(v);
  const bool continuous = v.dimdisc == 0;
  // V by point needs a row for each point and one column; V by element needs a row for each
  // element and three columns, one for each vertex.
  require_room("VC04AA", {'V', v}, continuous ? request.mesh.npoin : request.mesh.nelem, continuous ? 1 : 3);
  (continuous ? down_gradient<u, Held::by_point> : down_gradient<u, Held::by_element>)(request);
}

/// Component `axis` of the horizontal flux. H has a column for each axis and a row for each triangle of a plane.
template <Discretisation elm>
Field<elm> horizontal_flux(const auto& cell, int axis, const VectorRequest& request) {
  const FormulaInputs& in = request.in;
  const auto flux = cell.template field<elm>(axis == 0 ? *in.u : *in.v);
  if (!is_second_form(request)) return flux;
  // The remainder finds the base triangle under the element, so elements stacked above one
  // triangle share a row of H. With 100 base triangles, elements 50, 150 and 250 all use row 50. H
  // is constant in the cell, while F varies with its points.
  return flux + (*in.h)(cell.element % cell.mesh.base.nelem, axis) * cell.template field<elm>(*in.f);
}

/// The horizontal flux times the height `h` of the layer, in the coordinates (x, y, ζ).
template <Discretisation elm>
auto layer_integral(const auto& cell, const auto& h, const VectorRequest& request) {
  // The factor `h` comes from the change of variable dz = h dζ, and the derivatives of φi are
  // those taken along the layer. The cell passed in must therefore already be expressed in ζ.
  const auto u = horizontal_flux<elm>(cell, 0, request), v = horizontal_flux<elm>(cell, 1, request);
  return cell.integral(request.in.xmul * h * cell.along(u, v, test_function<elm>));
}

// F and H are read only in the second form, and the table of cases does not list them, so their
// sizes are checked here before the loop.
void check_flux_correction(std::string_view kernel, const VectorRequest& request) {
  if (!is_second_form(request)) return;
  require_room(kernel, {'F', *request.in.f}, request.mesh.npoin, 1);
  require_room(kernel, {'H', *request.in.h}, request.mesh.base.nelem, 2);
}

void along_layers_of_tetrahedra(const VectorRequest& request) {
  check_flux_correction("VC04TT", request);
  // The cell is taken by value because its elevations are overwritten, and the change must stay in
  // this copy.
  request.on_every<Tetrahedron>([&](Tetrahedron cell) {
    // With plane numbers as elevations, a layer is one unit thick, which makes the vertical
    // coordinate ζ. A tetrahedron with points on planes 4 and 5 gets elevations 4 and 5, whatever
    // the real depth.
    cell.set_elevations(tabulate<Field<tetrahedron>>([&](int k) { return static_cast<double>(cell.plane(k)); }));
    return layer_integral<tetrahedron>(cell, cell.layer_heights(), request);
  });
}

void along_layers_of_prisms(const VectorRequest& request) {
  check_flux_correction("VC04PP", request);
  // The prism supplies its heights directly, and its elevations need no replacement as those of a
  // tetrahedron do.
  request.on_every<Prism>([&](const Prism& cell) { return layer_integral<prism>(cell, cell.h, request); });
}

// Unlike the HOR kernel, this one keeps the real elevations. The gradient of φi is constant in a
// tetrahedron, so the mean of each flux component is enough.
void total_on_tetrahedra(const VectorRequest& request) {
  request.on_every<Tetrahedron>([&in = request.in](const Tetrahedron& cell) {
    const auto mean = [&](OptionalField values) { return cell.mean(cell.field<tetrahedron>(*values)); };
    return cell.integral(in.xmul * cell.along(mean(in.u), mean(in.v), mean(in.w), test_function<tetrahedron>));
  });
}

void total_on_prisms(const VectorRequest& request) {
  request.on_every<Prism>([&in = request.in](const Prism& cell) {
    const auto flux = [&](OptionalField values) { return in.xmul * cell.field<prism>(*values); };
    const auto phi = test_function<prism>;
    // Every derivative is already multiplied by the layer height, which the volume element brings
    // in. For W, h ∂φ/∂z is simply ∂φ/∂ζ, so nothing is divided by a height here.
    return cell.integral(flux(in.u) * cell.h_dx(phi) + flux(in.v) * cell.h_dy(phi) + flux(in.w) * cell.dzeta(phi));
  });
}

// In the first form U is reported. In the second, the storage of V is checked first, so a bad code
// there is reported before the discretisation of U.
void refuse_on_triangles(std::string_view, const VectorRequest& request) {
  if (!is_second_form(request))
    fail({.fr = "VC04AA : DISCRETISATION DE U : {I6} NOM REEL : {A6}\nCAS NON PREVU",
          .en = "VC04AA: DISCRETIZATION OF U:{I6} REAL NAME: {A6}\nCASE NOT IMPLEMENTED"},
         request.in.u->elm(), request.in.u->name);
  check_dimdisc(*request.in.v);
  fail("WRONG DISCRETISATION OF U IN VC04AA");
}

// The kernel name is written first because both messages below need it as a heading. A TOT formula
// whose result is not on prisms gets the message about W, and the rest name U.
void refuse_in_3d(std::string_view kernel, const VectorRequest& request) {
  say("{} (IXOR) :", kernel);
  if (is_total(request) && request.ielm1 != prism)
    fail({.fr = "CAS NON PREVU (IELMW.NE.31 ET .NE.51)", .en = "UNEXPECTED CASE (IELMW.NE.31 AND .NE.51)"});
  fail({.fr = "DISCRETISATION DE {} : {I6} CAS NON PREVU\nNOM REEL DE U : {A6}",
        .en = "DISCRETISATION OF {} : {I6} NOT IMPLEMENTED\nREAL NAME OF U : {A6}"},
       is_total(request) ? "U,V,W" : "U ET V", request.in.u->elm(), request.in.u->name);
}

// Reached through the table when column 14 holds neither HOR nor TOT, so this always stops the
// run.
void refuse_option(const VectorRequest& request) {
  if (request.ielm1 == prism)
    say("VC04PP (IXOR) :");
  else
    say_close_heading("VC04TT");
  fail({.fr = "IL MANQUE HOR OU TOT EN FIN DE FORMULE : {}", .en = "HOR OR TOT LACKING AT THE END OF THE FORMULA : {}"},
       request.formula.text());
}

bool is_first_form(const VectorRequest& request) { return !is_second_form(request); }
bool lacks_option(const VectorRequest& request) { return !is_along_layers(request) && !is_total(request); }

constexpr VectorKernel vc04aa{"VC04AA", linear, refuse_on_triangles};
constexpr VectorKernel vc04tt{"VC04TT", any_tetrahedron, refuse_in_3d};
constexpr VectorKernel vc04pp{"VC04PP", prism, refuse_in_3d};

// The second form on triangles lists U alone, since V may be held by point or by element and
// `gradient_flux` checks it. On tetrahedra, HOR asks for a cut tetrahedron while TOT takes any. In
// 3D the conditions of one kernel exclude each other, so the order of its entries does not decide
// between them.
constexpr VectorCase cases[] = {
    {vc04aa, on_triangles, {.u = linear, .v = linear}, is_first_form},
    {vc04aa, gradient_flux<linear>, {.u = linear}, is_second_form},
    {vc04aa, gradient_flux<per_triangle>, {.u = per_triangle}, is_second_form},
    {vc04tt, along_layers_of_tetrahedra, {.u = cut_tetrahedron, .v = cut_tetrahedron}, is_along_layers},
    {vc04tt, total_on_tetrahedra, {.u = any_tetrahedron, .v = any_tetrahedron, .w = any_tetrahedron}, is_total},
    {vc04tt, refuse_option, {}, lacks_option},
    {vc04pp, along_layers_of_prisms, {.u = prism, .v = prism}, is_along_layers},
    {vc04pp, total_on_prisms, {.u = prism, .v = prism, .w = prism}, is_total},
    {vc04pp, refuse_option, {}, lacks_option},
};

}  // namespace

void weak_divergence_vectors(const VectorRequest& request) { dispatch(cases, request); }

}  // namespace quirval::forms
