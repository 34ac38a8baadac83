// "GRADF": Wi = XMUL ∫ ∂F/∂x φi, and "GGRADF": Wi = XMUL ∫ G ∂F/∂x φi, along the axis of column 16.
#include "frame/stop.h"
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

constexpr int z_axis = 2;
constexpr double smallest_volume = 1e-6;  // m³
constexpr double smallest_height = 1e-3;  // m

// `elm` is the discretisation of the result and `f` that in which F is interpolated. They are
// independent, so a linear F can serve a quadratic result.
template <Discretisation elm, Discretisation f, Held held = Held::by_point>
void on_triangles(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in, axis = request.formula.icoord()](const Triangle& cell) {
    return cell.integral(in.xmul * cell.d(axis, field_held<f, held>(cell, *in.f)) * test_function<elm>);
  });
}

[[noreturn]] void refuse_tetrahedron_option(const Formula& formula) {
  fail("VC13TT: FORMUL={}\n        OPTION NOT TREATED", formula.text());
}

/// A '2' in column 7 clears the flattened elements.
void on_tetrahedra(const VectorRequest& request) {
  const bool clear_flat = request.formula.column(7) == '2';
  // Only '2' and blank have a meaning in column 7. Another character stops the run before an
  // element is computed.
  if (!clear_flat && request.formula.column(7) != ' ') refuse_tetrahedron_option(request.formula);
  request.on_every<Tetrahedron>(
      [&in = request.in, axis = request.formula.icoord(), clear_flat](const Tetrahedron& cell) {
        // The determinant is six times the volume: 3e-6 gives 5e-7, which is under the limit, so
        // the element adds zero to all four points. A negative determinant is also below the
        // limit.
        if (clear_flat && cell.det / 6 < smallest_volume) return LocalVector<4>{};
        return cell.integral(in.xmul * cell.d(axis, cell.field<tetrahedron>(*in.f)) * test_function<tetrahedron>);
      });
}

// Points 0 to 2 are the lower triangle and 3 to 5 the upper one, so vertical edge 1 joins points 1
// and 4.
double lowest_on_edge(const Field<prism>& f, int edge) { return std::min(f[edge], f[edge + 3]); }
double highest_on_edge(const Field<prism>& f, int edge) { return std::max(f[edge], f[edge + 3]); }

/// Whether F takes one and the same value somewhere on each vertical edge.
bool edges_share_a_value(const Field<prism>& f) {
  // Three ranges have a common value exactly when the lowest of their tops is not below the
  // highest of their bottoms. For [1, 4], [2, 6] and [3, 5] this is 4 >= 3, so they share one;
  // with [5, 7] as the third it is 4 >= 5, and they do not.
  return std::min({highest_on_edge(f, 0), highest_on_edge(f, 1), highest_on_edge(f, 2)}) >=
         std::max({lowest_on_edge(f, 0), lowest_on_edge(f, 1), lowest_on_edge(f, 2)});
}

/// Whether the value at each point lies in the range of F on every other vertical edge that spans its elevation.
bool may_be_stratified(const Prism& cell, const Field<prism>& f) {
  for (int p = 0; p < 6; ++p)
    for (int edge = 0; edge < 3; ++edge) {
      // A point is not compared with its own edge: point 4 has p % 3 = 1, so it is tested against
      // edges 0 and 2. An edge that does not reach the elevation of the point says nothing about
      // it and is passed over, so an element in which no edge spans another's points counts as
      // stratified.
      const bool spans = edge != p % 3 && cell.z[edge] <= cell.z[p] && cell.z[p] <= cell.z[edge + 3];
      if (spans && (f[p] < lowest_on_edge(f, edge) || f[p] > highest_on_edge(f, edge))) return false;
    }
  return true;
}

/// The options of columns 6 and 7 drop the gradients that steep or thin layers alone may cause.
bool is_filtered_out(const Prism& cell, const Field<prism>& f, const Formula& formula) {
  const char filter = formula.column(6);
  if (formula.column(7) == '2' && cell.shortest_edge() < smallest_height) return true;
  // Filters '3' and '4' include the test of '2' and add their own below.
  if (filter >= '2' && filter <= '4' && cell.planes_overlap()) return true;
  // The order matters: the tests above apply to all three axes, while the comparisons of values
  // below concern only the horizontal derivatives.
  if (formula.icoord() == z_axis) return false;
  return (filter == '3' && edges_share_a_value(f)) || (filter == '4' && may_be_stratified(cell, f));
}

/// The vertical derivative is lumped on the edges.
void on_prisms(const VectorRequest& request) {
  request.on_every<Prism>([&in = request.in, &formula = request.formula](const Prism& cell) {
    const auto f = cell.field<prism>(*in.f);
    if (is_filtered_out(cell, f, formula)) return LocalVector<6>{};
    // Along a vertical edge the derivative integrates to the difference between top and bottom, so
    // the height cancels and a flat layer causes no division by zero. Each edge stands for a third
    // of the area and shares it between two points, hence the 6. With XMUL 1, area 12 and values 2
    // below and 5 above, both points get 12 / 6 * 3 = 6.
    if (formula.icoord() == z_axis)
      return tabulate<LocalVector<6>>([&](int k) { return in.xmul / 6 * cell.area() * (f[k % 3 + 3] - f[k % 3]); });
    // h_d already carries the height, so there is no factor cell.h as there is in
    // on_prisms_from_below.
    return cell.integral(in.xmul * cell.h_d(formula.icoord(), f) * test_function<prism>);
  });
}

/// F is uniform along each vertical, and is read on the lower triangle.
void on_prisms_from_below(const VectorRequest& request) {
  request.on_every<Prism>([&in = request.in, axis = request.formula.icoord()](const Prism& cell) {
    return cell.integral(in.xmul * cell.d(axis, cell.field<linear>(*in.f)) * cell.h * test_function<prism>);
  });
}

// The blanks fill the name up to column 15, which leaves column 16 for the axis.
bool is_uniform_in_z(const VectorRequest& request) { return request.formula.starts_with("GRADF(X,Y)     "); }

template <Discretisation elm, Discretisation f>
constexpr VectorCase discontinuous(const VectorKernel& kernel) {
  // Every discontinuous F has the same code, per_triangle, so the fields alone cannot tell a
  // linear one from a quasi-bubble or quadratic one. The condition decides from the vector's own
  // record and its number of columns.
  return {kernel, on_triangles<elm, f, Held::by_element>, {.f = per_triangle}, [](const VectorRequest& request) {
            return is_held_by_element<f>(*request.in.f);
          }};
}

// The last number limits the axis: two directions on triangles make a Z in column 16 an error.
constexpr VectorKernel vc13aa{"VC13AA", linear, refuse_f, 2};
constexpr VectorKernel vc13bb{"VC13BB", quasi_bubble, refuse_unavailable<'F'>, 2};
constexpr VectorKernel vc13cc{"VC13CC", quadratic, refuse_unavailable<'F'>, 2};

// For prisms, the row of "GRADF(X,Y)" must come before the general one, which has no condition and
// accepts the same F.
constexpr VectorCase gradient_cases[] = {
    {vc13aa, on_triangles<linear, linear>, {.f = linear}},
    {vc13aa, on_triangles<linear, quasi_bubble>, {.f = quasi_bubble}},
    discontinuous<linear, linear>(vc13aa),
    discontinuous<linear, quasi_bubble>(vc13aa),
    {vc13bb, on_triangles<quasi_bubble, linear>, {.f = linear}},
    {vc13bb, on_triangles<quasi_bubble, quasi_bubble>, {.f = quasi_bubble}},
    discontinuous<quasi_bubble, linear>(vc13bb),
    discontinuous<quasi_bubble, quasi_bubble>(vc13bb),
    {vc13cc, on_triangles<quadratic, linear>, {.f = linear}},
    {vc13cc, on_triangles<quadratic, quadratic>, {.f = quadratic}},
    discontinuous<quadratic, linear>(vc13cc),
    discontinuous<quadratic, quadratic>(vc13cc),
    {{"VC13TT", any_tetrahedron, refuse_f, 3}, on_tetrahedra, {.f = any_tetrahedron}},
    {{"VC13PP2", prism, refuse_f, 2}, on_prisms_from_below, {.f = prism}, is_uniform_in_z},
    {{"VC13PP", prism, refuse_f, 3}, on_prisms, {.f = prism}},
};

// By default G is read like F, and F like the result. The codes say how a field is read, not what
// it was declared as: a cut_tetrahedron field is read as tetrahedron.
template <class CellType, Discretisation elm, Discretisation f_code = elm, Discretisation g_code = f_code>
void weighted(const VectorRequest& request) {
  request.on_every<CellType>([&in = request.in, axis = request.formula.icoord()](const CellType& cell) {
    const auto f = cell.template field<f_code>(*in.f);
    const auto g = cell.template field<g_code>(*in.g);
    return cell.integral(in.xmul * cell.d(axis, f) * g * test_function<elm>);
  });
}

/// G has its own three values in each element, and H is a further factor for each element.
void weighted_by_local_values(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in, axis = request.formula.icoord()](const Triangle& cell) {
    const auto f = cell.field<linear>(*in.f), g = cell.local_field<linear>(*in.g);
    return cell.integral(in.xmul * cell.field<per_triangle>(*in.h) * cell.d(axis, f) * g * test_function<linear>);
  });
}

/// One value for the element: the share of one vertex.
void weighted_quarter(const VectorRequest& request) {
  request.on_every<Tetrahedron>([&in = request.in, axis = request.formula.icoord()](const Tetrahedron& cell) {
    const double g = cell.field<per_tetrahedron>(*in.g);
    // The integrand is constant in the element, and a linear test function of a tetrahedron
    // integrates to a quarter of the volume. With XMUL 1, volume 8, G 2 and slope 3, the value is
    // 8 * 6 / 4 = 12.
    return LocalVector<1>{{cell.integral(in.xmul / 4 * g * cell.d(axis, cell.field<tetrahedron>(*in.f)))}};
  });
}

void weighted_on_prisms(const VectorRequest& request) {
  request.on_every<Prism>([&in = request.in, axis = request.formula.icoord()](const Prism& cell) {
    // XMUL goes into G here, and so must not appear in the integrals below.
    const auto f = cell.field<prism>(*in.f), g = in.xmul * cell.field<prism>(*in.g);
    const auto phi = test_function<prism>;
    // The derivative across the layer times its height is the derivative in the reference
    // coordinate, so dzeta needs neither a height factor nor a division by it.
    return axis == z_axis ? cell.integral(g * cell.dzeta(f) * phi) : cell.integral(g * cell.h_d(axis, f) * phi);
  });
}

bool g_is_discontinuous(const VectorRequest& request) {
  const Vector& g = *request.in.g;
  // All three tests are needed for G to count as discontinuous: one row for each element, exactly
  // three columns, and a record that it is linear inside the element.
  return g.size() == request.mesh.nelem && g.columns() == 3 && is_held_by_element<linear>(g);
}

// As the exact opposite of the test above, this makes the two linear rows exclude each other. The
// form of G thus also decides which kernel refuses.
bool g_is_continuous(const VectorRequest& request) { return !g_is_discontinuous(request); }

constexpr auto refuse_pair = refuse_naming<'F', 'G'>;

void refuse_direction_or_pair(std::string_view kernel, const VectorRequest& request) {
  // dispatch checks the axis only once the fields have been accepted. Testing it here as well
  // means that a wrong axis is reported ahead of wrong fields.
  check_direction(kernel, 3, request.formula);
  refuse_pair(kernel, request);
}

constexpr VectorKernel vc11aa{"VC11AA", linear, refuse_pair, 2};
constexpr VectorKernel vc11aa2{"VC11AA2", linear, refuse_pair, 2};
constexpr VectorKernel vc11bb{"VC11BB", quasi_bubble, refuse_pair, 2};
constexpr VectorKernel vc11tt0{"VC11TT0", per_tetrahedron, refuse_direction_or_pair, 3};
constexpr VectorKernel vc11tt{"VC11TT", any_tetrahedron, refuse_pair, 3};
constexpr VectorKernel vc11pp{"VC11PP", prism, refuse_pair, 3};

constexpr VectorCase weighted_cases[] = {
    {vc11aa, weighted<Triangle, linear>, {.f = linear, .g = linear}, g_is_continuous},
    {vc11aa2, weighted_by_local_values, {.f = linear, .g = per_triangle, .h = per_triangle}, g_is_discontinuous},
    {vc11bb, weighted<Triangle, quasi_bubble, linear>, {.f = linear, .g = linear}},
    {vc11bb, weighted<Triangle, quasi_bubble>, {.f = quasi_bubble, .g = quasi_bubble}},
    {vc11tt0, weighted_quarter, {.f = tetrahedron, .g = per_tetrahedron}},
    {vc11tt, weighted<Tetrahedron, tetrahedron>, {.f = tetrahedron, .g = tetrahedron}},
    {vc11tt, weighted<Tetrahedron, tetrahedron>, {.f = cut_tetrahedron, .g = cut_tetrahedron}},
    {vc11tt,
     weighted<Tetrahedron, tetrahedron, tetrahedron, per_tetrahedron>,
     {.f = tetrahedron, .g = per_tetrahedron}},
    {vc11pp, weighted_on_prisms, {.f = prism, .g = prism}},
};

}  // namespace

void gradient_vectors(const VectorRequest& request) {
  const Formula& formula = request.formula;
  const bool tetrahedra = any_tetrahedron.admits(request.ielm1);
  // The uniform form is left out because its "(X,Y)" occupies the option columns and would fail
  // the test for blanks.
  const bool has_options = tetrahedra || (request.ielm1 == prism && !is_uniform_in_z(request));
  // Options stand in columns 6 and 7 and the axis in column 16, so columns 8 to 15 must be blank.
  // These checks come before dispatch and therefore before any check of F.
  if (has_options && !formula.has(8, "        ")) refuse_formula(formula);
  if (tetrahedra && formula.column(6) == '2') refuse_tetrahedron_option(formula);
  dispatch(gradient_cases, request);
}

void weighted_gradient_vectors(const VectorRequest& request) { dispatch(weighted_cases, request); }

}  // namespace quirval::forms
