/*
 * Computes the element matrices of diffusion on tetrahedra and prisms. For tetrahedra it checks H,
 * then searches a second table by the types of the diffusivities. For prisms it checks the fields
 * directly, gives a crushed element an empty matrix, and otherwise couples the two ends of each
 * vertical edge by a lumped conductance. The split form cuts the operator into two halves whose
 * sum is symmetric. The crushed test has to come before the terms of a prism, since they divide by
 * the heights of its edges.
 */
#include "library/elements/matrices/diffusion_3d.h"

#include "frame/stop.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

constexpr double thinnest_layer = 1e-4;  // m

/// The `dimdisc` of a diffusivity that is constant along each vertical edge, and held at its foot.
constexpr int constant_on_edges = 4111;

/// Whether the layer of a tetrahedron cut from a prism is too thin on the vertical of one of its points.
bool in_crushed_layer(const Tetrahedron& cell) {
  return std::ranges::min(cell.layer_heights().values) < thinnest_layer;
}

template <Discretisation elm>
ElementMatrixKinds orthotropic_tetrahedra(const MatrixRequest& request) {
  return on_every<Tetrahedron>(request, [&in = request.in](Tetrahedron cell) {
    if (elm == cut_tetrahedron && in_crushed_layer(cell)) return SymmetricLocalMatrix<4>{};
    // The cell is taken by value so that this floor stays local. A flat or inverted tetrahedron,
    // with a zero or negative determinant, gets 1e-10 before any derivative is formed.
    cell.det = std::max(cell.det, 1e-10);
    const auto phi = test_function<tetrahedron>;
    const auto psi = trial_function<tetrahedron>;
    const auto mean = [&](const Vector& k) { return cell.mean(cell.field<elm>(k)); };
    return cell.symmetric_integral(in.xmul * (mean(*in.f) * cell.dx(phi) * cell.dx(psi) +
                                              mean(*in.g) * cell.dy(phi) * cell.dy(psi) +
                                              mean(*in.h) * cell.dz(phi) * cell.dz(psi)));
  });
}

/// F holds the tensor of each element.
ElementMatrixKinds anisotropic_tetrahedra(const MatrixRequest& request) {
  return on_every<Tetrahedron>(request, [&in = request.in](Tetrahedron cell) {
    cell.det = std::max(cell.det, 1e-14);
    const auto phi = test_function<tetrahedron>;
    const auto psi = trial_function<tetrahedron>;
    // The names follow the order of the columns of F: the diagonal first, then yz, xz and xy.
    // Changing one order without the other would mix up the terms.
    const auto [xx, yy, zz, yz, xz, xy] =
        tabulate<LocalVector<6>>([&](int column) { return (*in.f)(cell.element, column); }).values;
    return cell.symmetric_integral(in.xmul * (cell.dx(phi) * cell.along(xx, xy, xz, psi) +
                                              cell.dy(phi) * cell.along(xy, yy, yz, psi) +
                                              cell.dz(phi) * cell.along(xz, yz, zz, psi)));
  });
}

void refuse_tetrahedron_fields(std::string_view, const FormulaInputs& in) {
  fail({.fr = "MT02TT (IXOR) : MAUVAIS TYPE DE F,G OU H : {I6} {I6} {I6}",
        .en = "MT02TT (IXOR) : WRONG TYPE OF F,G OR H: {I6} {I6} {I6}"},
       in.f->elm(), in.g->elm(), in.h->elm());
}

template <Discretisation elm>
constexpr MatrixKernel orthotropic_row{
    "MT02TT", any_tetrahedron, any_tetrahedron, orthotropic_tetrahedra<elm>, {with_columns(1, elm), elm, elm}};

constexpr MatrixKernel tetrahedron_kernels[] = {
    orthotropic_row<tetrahedron>,
    orthotropic_row<cut_tetrahedron>,
    orthotropic_row<per_tetrahedron>,
    {"MT02TT", any_tetrahedron, any_tetrahedron, anisotropic_tetrahedra, {.f = with_columns(6, per_tetrahedron)}},
};

void check_prism_fields(std::string_view kernel, const FormulaInputs& in, const Text& wrong_dimdisc) {
  for (const auto& [letter, field] : {LetteredField{'F', *in.f}, {'G', *in.g}, {'H', *in.h}})
    if (field.elm() != prism)
      fail({.fr = "{} (IXOR) : TYPE DE {} NON PREVU : {I6}", .en = "{} (IXOR) : TYPE OF {} NOT IMPLEMENTED: {I6}"},
           kernel, letter, field.elm());
  if (in.h->dimdisc != 0 && in.h->dimdisc != constant_on_edges) fail(wrong_dimdisc, in.h->dimdisc);
}

PrismDiffusivity diffusivity_on(const Prism& cell, const FormulaInputs& in) {
  return {cell.field<prism>(*in.f), cell.field<prism>(*in.g), cell.field<prism>(*in.h),
          in.h->dimdisc == constant_on_edges};
}

/// The coupling of the two ends of a vertical edge by the diffusivity `k`, lumped on a third of the triangle.
double edge_conductance(const Prism& cell, const Field<prism>& k, int edge, bool lower_end_only) {
  // The sum of the two ends over 6 is their mean over 3. With an area of 6, a height of 2, and k
  // equal to 1 at the foot and 3 at the top, the result is 6 / 6 · 4 / 2 = 2; with
  // `lower_end_only` it is 6 / 6 · 2 / 2 = 1.
  return cell.area() / 6 * (k[edge] + k[lower_end_only ? edge : edge + 3]) / cell.h[edge];
}

SplitPart requested_part(const Formula& formula) {
  if (formula.has(11, "MON")) fail("ERROR ON FORMULA={}", formula.text());
  if (formula.has(10, "1234")) return SplitPart::whole;
  if (formula.has(10, "1 3 ")) return SplitPart::horizontal;
  if (formula.has(10, " 2 4")) return SplitPart::across;
  fail({.fr = "MT02PP_STAR (IXOR): FORMULE INCONNUE\n{}", .en = "MT02PP_STAR (IXOR): UNKNOWN FORMULA\n{}"},
       formula.text());
}

}  // namespace

bool is_crushed(const Prism& cell, bool sigmag) {
  return cell.shortest_edge() < thinnest_layer || (sigmag && cell.planes_overlap());
}

LocalMatrix<6> split_diffusion_terms(const Prism& cell, const PrismDiffusivity& k, SplitPart part, double xmul) {
  const auto beta = [&](int i) { return cell.gx[i % 3] / cell.det; };
  const auto gamma = [&](int i) { return cell.gy[i % 3] / cell.det; };
  const auto sign = [](int i) { return i < 3 ? -1.0 : 1.0; };  // of ∂φi/∂ζ
  // Sums k · h over the triangle that holds point i: for i = 4, `first` is 3, so k is read at 3, 4
  // and 5. The later factor area / 6 gives each triangle half of the volume: with k = 1 and h = 2
  // everywhere, that is one area out of a volume of two.
  const auto on_triangle_of = [&](int i, const Field<prism>& values) {
    const int first = i / 3 * 3;
    return values[first] * cell.h[0] + values[first + 1] * cell.h[1] + values[first + 2] * cell.h[2];
  };
  const double sx = cell.integral(cell.dx(cell.z)) / cell.area(), sy = cell.integral(cell.dy(cell.z)) / cell.area();
  const auto slope_flux = [&](int i) { return sx * cell.mean(k.f) * beta(i) + sy * cell.mean(k.g) * gamma(i); };
  // Where the triangles slope, F and G also diffuse across the planes. With sx = 0.1, sy = 0, F =
  // 10 and H = 1, the value is 0.01 · 10 + 1 = 1.1.
  const Field<prism> across_planes = sx * sx * k.f + sy * sy * k.g + k.h;

  LocalMatrix<6> a;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double horizontal = -sign(j) * slope_flux(i);
      if (i / 3 == j / 3)
        horizontal += beta(i) * beta(j) * on_triangle_of(i, k.f) + gamma(i) * gamma(j) * on_triangle_of(i, k.g);
      horizontal *= cell.area() / 6;
      // This is the transpose of the slope term in `horizontal`. With sloping triangles neither
      // half is symmetric by itself in general, but their sum is.
      double across = -sign(i) * slope_flux(j) * cell.area() / 6;
      if (i % 3 == j % 3) across -= edge_conductance(cell, across_planes, i % 3, k.lower_ends_only);
      a(i, j) = xmul * ((part != SplitPart::across ? horizontal : 0) + (part != SplitPart::horizontal ? across : 0));
    }
  a.complete_rows();
  return a;
}

ElementMatrixKinds tetrahedron_diffusion(const MatrixRequest& request) {
  // H is read before the table is searched, so it must be given even when F holds the whole
  // tensor.
  if (request.in.h->dimdisc != 0)
    fail({.fr = "MT02TT (IXOR) : DIMDISC DE H NON PREVU : {I6}",
          .en = "MT02TT (IXOR): DIMDISC OF H NOT IMPLEMENTED: {I6}"},
         request.in.h->dimdisc);
  return dispatch(tetrahedron_kernels, request, refuse_tetrahedron_fields);
}

/// F/h and G/h are interpolated, which keeps the horizontal integrand a polynomial. H is lumped on the vertical edges.
ElementMatrixKinds prism_diffusion(const MatrixRequest& request) {
  check_prism_fields("MT02PP", request.in,
                     {.fr = "MT02PP (IXOR) : DIMDISC DE H NON PREVU : {I6}",
                      .en = "MT02PP (IXOR): DIMDISC OF H NOT IMPLEMENTED: {I6}"});
  const bool sigmag = request.formula.column(7) == '2', monotone = request.formula.has(14, "MON");
  return on_every<Prism>(request, [&in = request.in, sigmag, monotone](const Prism& cell) {
    if (is_crushed(cell, sigmag)) return SymmetricLocalMatrix<6>{};
    const PrismDiffusivity k = diffusivity_on(cell, in);
    const auto over_h = [&](const Field<prism>& values) {
      return tabulate<Field<prism>>([&](int m) { return in.xmul * values[m] / cell.h[m % 3]; });
    };
    const auto phi = test_function<prism>;
    const auto psi = trial_function<prism>;
    auto a = cell.symmetric_integral(over_h(k.f) * cell.h_dx(phi) * cell.h_dx(psi) +
                                     over_h(k.g) * cell.h_dy(phi) * cell.h_dy(psi));
    // The coupling is put only off the diagonal, so the diagonal has to be settled from the rows
    // afterwards. `over_h` brought XMUL into the integral alone, so it is applied again to this
    // term.
    for (int edge = 0; edge < 3; ++edge)
      a(edge, edge + 3) -= in.xmul * edge_conductance(cell, k.h, edge, k.lower_ends_only);
    if (monotone)
      a.make_monotone(in.xmul);
    else
      a.complete_rows();
    return a;
  });
}

ElementMatrixKinds split_prism_diffusion(const MatrixRequest& request) {
  check_prism_fields("MT02PP_STAR", request.in,
                     {.fr = "MT02PP_STAR (IXOR) : DIMDISC NON PREVU : {I6}",
                      .en = "MT02PP_STAR (IXOR): DIMDISC NOT IMPLEMENTED: {I6}"});
  // Read before the loop, so that an unknown formula stops the run before a single element is
  // computed.
  const SplitPart part = requested_part(request.formula);
  const auto terms = [&in = request.in, part](const Prism& cell) {
    // Column 7 holds the '*' that chose this kernel, so it cannot hold the '2' that asks for the
    // overlap test.
    if (is_crushed(cell, false)) return LocalMatrix<6>{};
    return split_diffusion_terms(cell, diffusivity_on(cell, in), part, in.xmul);
  };
  if (part != SplitPart::whole) return on_every<Prism>(request, terms);
  return on_every<Prism>(request, [&](const Prism& cell) {
    const LocalMatrix<6> full = terms(cell);
    // The whole operator is symmetric, so half of its off-diagonal terms are enough. The copy
    // relies on both matrix types numbering their entries alike, with those that the symmetric one
    // keeps coming first.
    return tabulate<SymmetricLocalMatrix<6>>([&](int k) { return full.values[k]; });
  });
}

}  // namespace quirval::forms
