// "PRODF", the production of turbulence by shear, and "VECDIF", the diffusion of a field on prisms.
#include "frame/stop.h"
#include "library/elements/matrices/diffusion_3d.h"
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

/// Wi = XMUL ∫ (2 (∂U/∂x)² + 2 (∂V/∂y)² + (∂U/∂y + ∂V/∂x)²) φi. A richer velocity is read at the vertices.
void production(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto u = cell.field<linear>(*in.u), v = cell.field<linear>(*in.v);
    // The derivatives of a linear velocity are constant on the triangle, so each vertex gets a
    // third of the area times the production. With ∂U/∂x = 1, ∂V/∂y = -1 and a shear of 2, that
    // production is 2 (1 + 1) + 4 = 8.
    const auto ux = cell.dx(u), vy = cell.dy(v), shear = cell.dy(u) + cell.dx(v);
    return cell.integral(in.xmul * (2 * (ux * ux + vy * vy) + shear * shear) * test_function<linear>);
  });
}

constexpr VectorKernel vc14aa{"VC14AA", linear, refuse_naming<'U', 'V'>};

// U and V must share one discretisation; the three entries run the same kernel.
constexpr VectorCase production_cases[] = {
    {vc14aa, production, {.u = linear, .v = linear}},
    {vc14aa, production, {.u = quasi_bubble, .v = quasi_bubble}},
    {vc14aa, production, {.u = quadratic, .v = quadratic}},
};

// The option is read from column 14 on, and HOR is tried before VER.
SplitPart requested_part(const Formula& formula) {
  if (formula.has(14, "HOR")) return SplitPart::horizontal;
  if (formula.has(14, "VER")) return SplitPart::across;
  fail({.fr = "VC02PP_STAR (IXOR) :\nIL MANQUE HOR OU VER EN FIN DE FORMULE : {}",
        .en = "VC02PP_STAR (IXOR) :\nHOR OR VER LACKING AT THE END OF THE FORMULA : {}"},
       formula.text());
}

/// One half of the split diffusion matrix, times U. Its rows sum to zero, so U enters by its differences.
void split_diffusion(const VectorRequest& request) {
  // Both options are read before the loop, so a formula without HOR or VER stops before an element
  // is computed.
  const SplitPart part = requested_part(request.formula);
  const bool sigmag = request.formula.column(7) == '2';
  request.on_every<Prism>([&in = request.in, part, sigmag](const Prism& cell) {
    LocalVector<6> w;
    // Leaving before the diffusion terms are formed means that a crushed prism contributes
    // nothing.
    if (is_crushed(cell, sigmag)) return w;
    const auto field = [&](OptionalField values) { return cell.field<prism>(*values); };
    const auto a = split_diffusion_terms(cell, {field(in.f), field(in.g), field(in.h)}, part, in.xmul);
    const auto u = field(in.u);
    // Since a(i, i) is minus the sum of the other terms in its row, this equals the full product
    // without using the diagonal. A coupling of -3 between u[i] = 1 and u[j] = 3 adds -6 to w[i],
    // and a uniform U gives exactly zero.
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) w[i] += a(i, j) * (u[j] - u[i]);
    return w;
  });
}

// Fields are tried in the order F, G, H, U and the first mismatch is reported. If all four are on
// prisms, this returns without stopping.
void refuse_first_not_on_prisms(std::string_view kernel, const VectorRequest& request) {
  for (const char letter : {'F', 'G', 'H', 'U'})
    if (const Discretisation elm = lettered(letter, request.in).field.elm(); elm != prism)
      fail({.fr = "{} (IXOR) : TYPE DE {} NON PREVU : {I6}", .en = "{} (IXOR) : TYPE OF {} NOT IMPLEMENTED: {I6}"},
           kernel, letter, elm);
}

// The asterisk in column 8 is a condition of the case itself, apart from the four discretisations.
constexpr VectorCase diffusion_cases[] = {
    {{"VC02PP_STAR", prism, refuse_first_not_on_prisms},
     split_diffusion,
     {.f = prism, .g = prism, .h = prism, .u = prism},
     [](const VectorRequest& request) { return request.formula.column(8) == '*'; }},
};

}  // namespace

void production_vectors(const VectorRequest& request) { dispatch(production_cases, request); }
void diffusion_vectors(const VectorRequest& request) { dispatch(diffusion_cases, request); }

}  // namespace quirval::forms
