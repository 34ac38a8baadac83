/*
 * Compares the element vectors with numerical integrals of the expressions they stand for. Each
 * test pairs a formula text with rows of discretisations and a lambda that gives the integrand at
 * one quadrature point. `expect_integral` builds a mesh and sample fields for a row, integrates
 * the lambda with `integrate_vector` and compares the outcome with `element_vector` on each
 * element. The other two helpers repeat this over rows and axes.
 */
#include "element_vectors.h"

namespace quirval::test {
namespace {

using enum Discretisation;

/// The inputs at one quadrature point. Those that a case leaves out are 0.
struct Point {
  // A reference into the running quadrature, so a `Point` must not outlive the call of the form.
  const QuadraturePoint& at;
  Sample phi, f, g, h, u, v, w;
  // Taken from the formula's own text, so the derivative in the form follows the letter that the
  // library is given.
  int axis;

  // The full advection term in real coordinates. In a case without W the last product is 0, which
  // makes it the plane one.
  double along(const Sample& q) const { return u * q.dx + v * q.dy + w * q.dz; }
  // Uses slopes taken along the layer in place of those at constant height, and leaves out W.
  double along_layer(const Sample& q) const { return u * q.layer_dx + v * q.layer_dy; }
  // Two components of the normal are enough for the edges and upright side faces on which it is
  // used.
  double outflow() const { return u * at.normal[0] + v * at.normal[1]; }
};

/// A field's code, and the one that it is read as: with `per_triangle`, from one column for each local point.
struct Code {
  // Left implicit on purpose of the tables: a bare `linear` in a row becomes a field that is
  // stored and read as linear.
  Code(Discretisation code = none) : elm(code), read_as(code) {}
  Code(Discretisation code, Discretisation read) : elm(code), read_as(read) {}
  // {per_triangle, linear} is local and has three columns. Plain `per_triangle` is one constant
  // for each triangle, and {quasi_bubble, linear} is a field at the points of which the centres
  // are ignored; neither is local.
  bool is_local() const { return elm == per_triangle && read_as != elm; }
  Discretisation elm, read_as;
};

// V takes the code of U unless a row names its own, so {.u = linear} sets both. This relies on `u`
// being declared before `v`. The other fields stay absent.
struct Codes {
  Code f{}, g{}, h{}, u{}, v = u, w{};
};

// `elm` is the discretisation of the result, and {linear} alone means a formula that needs no
// field.
struct Case {
  Discretisation elm;
  Codes codes{};
};

// Checks one formula for one row. The form is evaluated with fields read as the row's codes say,
// while the library gets the same fields as stored, so a wrong reading shows up as a difference.
void expect_integral(const Formula& formula, const Case& row, double (*form)(const Point&)) {
  const auto& [f, g, h, u, v, w] = row.codes;
  // A quadratic velocity needs points at the middles of the sides, so the mesh is made quadratic
  // even when the result is linear. Just U is looked at: a row that gives such points to F alone
  // needs a quadratic `elm`.
  const bool middles = u.elm == quadratic || u.elm == boundary_quadratic;
  const FeMesh mesh = sample_mesh(middles ? quadratic : row.elm);
  // The order F, G, H, U, V, W is shared with the letters in "FGHUVW", the six calls of `read` and
  // the initialiser of `inputs`; change them together.
  const Code codes[] = {f, g, h, u, v, w};
  Vector fields[6];
  for (int k = 0; k < 6; ++k) {
    // An absent field stays a default `Vector` for the library, and `read` gives zeros for it.
    if (codes[k].elm == none) continue;
    const int columns = codes[k].is_local() ? local_point_count(codes[k].read_as) : 1;
    fields[k] = sample_field({"FGHUVW"[k]}, codes[k].elm, mesh, columns);
    // The code tells the library that the columns are the values at the local points; without it
    // the field would be taken by its `per_triangle` code alone.
    if (codes[k].is_local()) fields[k].dimdisc = code_of(codes[k].read_as);
  }
  for (int e = 0; e < element_count(mesh, row.elm); ++e) {
    // The sign alternates, 1.7 on element 0 and −1.7 on element 1, to show that the factor is
    // applied as it is. The vector is therefore computed anew for each element.
    const double xmul = e % 2 == 0 ? 1.7 : -1.7;
    const auto expected = integrate_vector(mesh, row.elm, e, [&](const QuadraturePoint& at, Sample phi) {
      const auto read = [&](int k) {
        if (codes[k].elm == none) return Sample{};
        return codes[k].is_local() ? at.local_field(codes[k].read_as, fields[k])
                                   : at.field_as(codes[k].read_as, fields[k]);
      };
      return xmul * form({at, phi, read(0), read(1), read(2), read(3), read(4), read(5), formula.icoord()});
    });
    const FormulaInputs inputs{xmul, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    EXPECT_TRUE(same_terms(element_vector(formula, row.elm, inputs, mesh, e), expected))
        << formula.text() << " on " << code_of(row.elm) << ", F " << code_of(f.elm) << ", U " << code_of(u.elm);
  }
}

// The form is a plain function pointer, so a lambda can be passed if it captures nothing.
void expect_integrals(const Formula& formula, std::initializer_list<Case> rows, double (*form)(const Point&)) {
  for (const Case& row : rows) expect_integral(formula, row, form);
}

/// Along each of the given axes.
void expect_derivatives(std::string name, std::string_view axes, std::initializer_list<Case> rows,
                        double (*form)(const Point&)) {
  // The axis belongs in the 16th character: "GRADF" gets ten blanks and then X. A name longer than
  // 15 characters would be cut.
  name.resize(15, ' ');
  for (const char axis : axes) expect_integrals(name + axis, rows, form);
}

const Code local_linear{per_triangle, linear}, local_bubble{per_triangle, quasi_bubble};
// Stored with a centre value that the formula must not use.
const Code bubble_vertices{quasi_bubble, linear};

TEST(ExactVectors, Mass) {
  expect_integrals("MASBAS",
                   {{linear},
                    {quasi_bubble},
                    {quadratic},
                    {tetrahedron},
                    {cut_tetrahedron},
                    {prism},
                    {lateral_triangle},
                    {lateral_quadrilateral}},
                   [](const Point& p) { return p.phi.value; });
  expect_integrals("MASBAS2", {{linear}, {lateral_quadrilateral}}, [](const Point& p) { return p.phi.value; });
  // Here the field has the same discretisation as the result; the rows below mix them.
  for (const Discretisation elm : {boundary_linear, linear, quasi_bubble, tetrahedron, cut_tetrahedron, prism,
                                   lateral_triangle, boundary_triangle, lateral_quadrilateral})
    expect_integral("MASVEC", {elm, {elm}}, [](const Point& p) { return p.f * p.phi; });
  expect_integrals("MASVEC",
                   {{boundary_linear, {per_boundary_segment}},
                    {boundary_linear, {linear}},
                    {boundary_linear, {quasi_bubble}},
                    {linear, {per_triangle}},
                    {linear, {local_linear}},
                    {quasi_bubble, {linear}},
                    {tetrahedron, {per_tetrahedron}},
                    {cut_tetrahedron, {per_cut_tetrahedron}}},
                   [](const Point& p) { return p.f * p.phi; });
  expect_integral("MASVEC2", {boundary_triangle, {boundary_triangle, per_boundary_triangle}},
                  [](const Point& p) { return p.f * p.g * p.phi; });
  // There is a single value for the element, the quarter of the integral that each of the four
  // vertices would get from a constant F.
  expect_integral("MASVEC", {per_tetrahedron, {per_tetrahedron}}, [](const Point& p) { return p.f / 4; });
}

// The form differentiates F along the axis of the formula; `local_linear` and `local_bubble`
// repeat the cases with a field that may jump between triangles.
TEST(ExactVectors, Gradients) {
  const auto gradient = [](const Point& p) { return p.f.d(p.axis) * p.phi; };
  for (const Discretisation elm : {linear, quasi_bubble})
    expect_derivatives("GRADF", "XY",
                       {{elm, {linear}}, {elm, {quasi_bubble}}, {elm, {local_linear}}, {elm, {local_bubble}}},
                       gradient);
  expect_derivatives("GRADF", "XY",
                     {{quadratic, {linear}},
                      {quadratic, {quadratic}},
                      {quadratic, {local_linear}},
                      {quadratic, {Code{per_triangle, quadratic}}},
                      {prism, {prism}}},
                     gradient);
  expect_derivatives("GRADF", "XYZ", {{tetrahedron, {tetrahedron}}, {cut_tetrahedron, {cut_tetrahedron}}}, gradient);
  expect_derivatives("GRADF(X,Y)", "XY", {{prism, {Code{prism, linear}}}}, gradient);

  const auto weighted = [](const Point& p) { return p.g * p.f.d(p.axis) * p.phi; };
  expect_derivatives(
      "GGRADF", "XY",
      {{linear, {linear, linear}}, {quasi_bubble, {linear, linear}}, {quasi_bubble, {quasi_bubble, quasi_bubble}}},
      weighted);
  expect_derivatives("GGRADF", "XYZ",
                     {{tetrahedron, {tetrahedron, tetrahedron}},
                      {tetrahedron, {tetrahedron, per_tetrahedron}},
                      {cut_tetrahedron, {cut_tetrahedron, cut_tetrahedron}},
                      {prism, {prism, prism}}},
                     weighted);
  // With H present the integrand gains a third factor, constant on each triangle.
  expect_derivatives("GGRADF", "XY", {{linear, {linear, local_linear, per_triangle}}},
                     [](const Point& p) { return p.h * p.g * p.f.d(p.axis) * p.phi; });
  expect_derivatives("GGRADF", "XYZ", {{per_tetrahedron, {tetrahedron, per_tetrahedron}}},
                     [](const Point& p) { return p.g * p.f.d(p.axis) / 4; });
}

TEST(ExactVectors, Advection) {
  const auto advection = [](const Point& p) { return p.along(p.f) * p.phi; };
  for (const Discretisation rich : {linear, quasi_bubble, quadratic})
    expect_integrals(
        "VGRADF",
        {{linear, {.f = linear, .u = rich}}, {rich, {.f = rich, .u = linear}}, {rich, {.f = rich, .u = rich}}},
        advection);
  // On tetrahedra PSI is expected to give the plain advection integral, unlike on triangles, where
  // it redistributes the shares.
  for (const Discretisation elm : {tetrahedron, cut_tetrahedron})
    expect_integral("VGRADF       PSI", {elm, {.f = elm, .u = elm, .w = elm}}, advection);
  // The slopes of F are taken along the layers and W multiplies the vertical derivative, so W
  // counts here as the velocity across the layers.
  expect_integral("VGRADF", {prism, {.f = prism, .u = prism, .w = prism}},
                  [](const Point& p) { return (p.along_layer(p.f) + p.w * p.f.dz) * p.phi; });
  expect_integral("QGRADF", {linear, {.f = linear, .g = linear, .u = linear}},
                  [](const Point& p) { return p.g * p.along(p.f) * p.phi; });
  // G and H weigh the gradient of the basis function in place of its value. The codes are
  // positional: F, G, H, then U, which V follows.
  expect_integrals("SUPG",
                   {{linear, {linear, per_triangle, per_triangle, linear}},
                    {quasi_bubble, {quasi_bubble, per_triangle, per_triangle, linear}},
                    {quasi_bubble, {quasi_bubble, per_triangle, per_triangle, quasi_bubble}}},
                   [](const Point& p) { return p.along(p.f) * (p.g * p.phi.dx + p.h * p.phi.dy); });
  // All factors are constant on a linear triangle, so the integral is simply its area times this
  // value, the third included.
  expect_integral("SUPGDIVU", {linear, {.f = per_triangle, .g = per_triangle, .u = linear}},
                  [](const Point& p) { return (p.u.dx + p.v.dy) * (p.f * p.phi.dx + p.g * p.phi.dy) / 3; });
  // The sum of squares of the strain rates: for U = y and V = 0 it is 0 + 0 + 1 = 1. The richer
  // velocities are read at the vertices alone, and the quadratic one brings a quadratic mesh with
  // it.
  expect_integrals("PRODF",
                   {{linear, {.u = linear}}, {linear, {.u = bubble_vertices}}, {linear, {.u = {quadratic, linear}}}},
                   [](const Point& p) {
                     return (2 * p.u.dx * p.u.dx + 2 * p.v.dy * p.v.dy + (p.u.dy + p.v.dx) * (p.u.dy + p.v.dx)) * p.phi;
                   });
}

TEST(ExactVectors, Divergence) {
  // The velocity acts on the basis function itself, as is left after integrating a divergence by
  // parts without the boundary term.
  const auto weak = [](const Point& p) { return p.along(p.phi); };
  expect_integral("VGRADP", {linear, {.u = linear}}, weak);
  for (const Discretisation elm : {tetrahedron, cut_tetrahedron, prism})
    expect_integral("VGRADP       TOT", {elm, {.u = elm, .w = elm}}, weak);
  expect_integral("VGRADP       HOR", {prism, {.u = prism}}, [](const Point& p) { return p.along_layer(p.phi); });
  // In this variant U is a scalar factor and V is the field that is differentiated, so they are no
  // velocity and get separate codes.
  for (const Code v : {Code{linear}, local_linear})
    expect_integrals("VGRADP 2", {{linear, {.u = linear, .v = v}}, {linear, {.u = per_triangle, .v = v}}},
                     [](const Point& p) { return p.u * (p.v.dx * p.phi.dx + p.v.dy * p.phi.dy); });
  // The product rule written out: F·div(U,V) plus the advection of F is the divergence of F·(U,V).
  expect_integrals("DIVQ", {{linear, {.f = linear, .u = linear}}, {linear, {.f = linear, .u = quasi_bubble}}},
                   [](const Point& p) { return (p.f * (p.u.dx + p.v.dy) + p.along(p.f)) * p.phi; });

  // One form serves three formulas, since absent fields are 0: HUGRADP has no G and H and keeps
  // the velocity term, HUGRADP3 has no velocity and keeps the slope term of H, and HUGRADP2 has
  // both.
  const auto depth_flux = [](const Point& p) {
    return p.f * (p.along(p.phi) + p.g * (p.h.dx * p.phi.dx + p.h.dy * p.phi.dy));
  };
  expect_integrals("HUGRADP",
                   {{linear, {.f = linear, .u = linear}}, {linear, {.f = linear, .u = bubble_vertices, .v = linear}}},
                   depth_flux);
  for (const Code h : {Code{linear}, local_linear}) {
    expect_integral("HUGRADP2", {linear, {linear, linear, h, bubble_vertices}}, depth_flux);
    expect_integral("HUGRADP3", {linear, {linear, linear, h}}, depth_flux);
  }
}

// The velocity may live on the boundary or on the elements inside, and both must give the same
// kind of integral over a boundary element.
TEST(ExactVectors, BoundaryFlux) {
  expect_integrals("FLUBOR",
                   {{boundary_linear, {.u = boundary_linear}},
                    {boundary_linear, {.u = linear, .v = quasi_bubble}},
                    {lateral_triangle, {.u = lateral_triangle}},
                    {lateral_triangle, {.u = cut_tetrahedron}},
                    {lateral_quadrilateral, {.u = lateral_quadrilateral}},
                    {lateral_quadrilateral, {.u = prism}}},
                   [](const Point& p) { return p.outflow() * p.phi; });
  const auto discharge = [](const Point& p) { return p.f * p.outflow() * p.phi; };
  for (const Discretisation u : {linear, quasi_bubble, boundary_linear, quadratic, boundary_quadratic})
    expect_integral("FLUBDF", {boundary_linear, {.f = linear, .u = u}}, discharge);
  // F has middle points too in the second row but is read as linear between the ends of the
  // segment.
  expect_integrals("FLUBDF",
                   {{boundary_linear, {.f = boundary_linear, .u = boundary_linear}},
                    {boundary_linear, {.f = {boundary_quadratic, boundary_linear}, .u = boundary_quadratic}}},
                   discharge);
}

}  // namespace
}  // namespace quirval::test
