// The advection of F by (U, V, W): "VGRADF", centred or distributed, "VGRADF2" and "QGRADF".
#include "frame/stop.h"
#include "library/elements/core/n_scheme.h"
#include "library/elements/vectors/dispatch.h"

namespace quirval::forms {
namespace {

/// Wi = XMUL ∫ (U, V) · ∇F φi.
template <Discretisation elm, Discretisation velocity>
void centred(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v);
    return cell.integral(in.xmul * cell.along(u, v, cell.field<elm>(*in.f)) * test_function<elm>);
  });
}

void on_tetrahedra(const VectorRequest& request) {
  request.on_every<Tetrahedron>([&in = request.in](const Tetrahedron& cell) {
    const auto field = [&](OptionalField values) { return cell.field<tetrahedron>(*values); };
    const auto advection = cell.along(field(in.u), field(in.v), field(in.w), field(in.f));
    return cell.integral(in.xmul * advection * test_function<tetrahedron>);
  });
}

/// The horizontal derivatives follow the planes, whatever their slope.
void on_prisms(const VectorRequest& request) {
  request.on_every<Prism>([&in = request.in](const Prism& cell) {
    const auto field = [&](OptionalField values) { return cell.field<prism>(*values); };
    const auto f = field(in.f);
    const auto advection = cell.h * cell.along(field(in.u), field(in.v), f) + field(in.w) * cell.dzeta(f);
    return cell.integral(in.xmul * advection * test_function<prism>);
  });
}

/// The PSI scheme on one triangle with the inflow coefficients `k`: the residuals of the N scheme, each limited to lie
/// between 0 and their sum. At most two points are downstream, so the sum is kept.
Field<linear> psi_shares(const Field<linear>& k, const Field<linear>& f) {
  const auto residual = tabulate<Field<linear>>([&](int i) {
    const int j = (i + 1) % 3, l = (i + 2) % 3;
    return n_weight(k, i, j) * (f[i] - f[j]) + n_weight(k, i, l) * (f[i] - f[l]);
  });
  const double total = residual.sum(), lowest = std::min(total, 0.0), highest = std::max(total, 0.0);
  return tabulate<Field<linear>>([&](int i) { return std::min(std::max(residual[i], lowest), highest); });
}

/// Only the vertices are read. The middle of a side takes the mean of its ends.
template <Discretisation elm>
void psi_on_vertices(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto k = inflow_coefficients(cell, cell.field<linear>(*in.u), cell.field<linear>(*in.v));
    const auto share = in.xmul * psi_shares(k, cell.field<linear>(*in.f));
    return tabulate<LocalVector<local_points<elm>>>(
        [&](int i) { return i < 3 ? share[i % 3] : (share[i % 3] + share[(i + 1) % 3]) / 2; });
  });
}

void psi_on_thirds(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto f = cell.field<quasi_bubble>(*in.f), u = cell.field<quasi_bubble>(*in.u),
               v = cell.field<quasi_bubble>(*in.v);
    LocalVector<4> w;
    unrolled<3>([&](int side) {
      const auto share = psi_shares(inflow_coefficients(cell, side, u, v), on_third(side, f));
      unrolled<3>([&](int i) { w[point_of_third(side, i)] += in.xmul * share[i]; });
    });
    return w;
  });
}

void refuse_psi(const VectorRequest&) {
  fail({.fr = "VC08BB (IXOR) : PSI NON PROGRAMME EN QUASI-BULLE",
        .en = "VC08BB (IXOR) : PSI NOT IMPLEMENTED FOR QUASI-BUBBLE"});
}

template <Discretisation elm, Discretisation velocity>
void on_triangles(const VectorRequest& request) {
  if (!request.formula.has(14, "PSI"))
    centred<elm, velocity>(request);
  else if constexpr (elm != quasi_bubble)
    psi_on_vertices<elm>(request);
  else
    (velocity == quasi_bubble ? psi_on_thirds : refuse_psi)(request);
}

constexpr auto refuse = refuse_naming<'F', 'U'>;

template <Discretisation elm, Discretisation velocity>
constexpr VectorCase triangles(std::string_view name) {
  return {{name, elm, refuse}, on_triangles<elm, velocity>, {.f = elm, .u = velocity, .v = velocity}};
}

constexpr AcceptedFields all_on(Discretisation elm) { return {.f = elm, .u = elm, .v = elm, .w = elm}; }

constexpr VectorCase advection_cases[] = {
    triangles<linear, linear>("VC08AA"),
    triangles<linear, quasi_bubble>("VC08AA"),
    triangles<linear, quadratic>("VC08AA"),
    triangles<quasi_bubble, linear>("VC08BB"),
    triangles<quasi_bubble, quasi_bubble>("VC08BB"),
    triangles<quadratic, linear>("VC08CC"),
    triangles<quadratic, quadratic>("VC08CC"),
    {{"VC08TT", any_tetrahedron, refuse}, on_tetrahedra, all_on(tetrahedron)},
    {{"VC08TT", any_tetrahedron, refuse}, on_tetrahedra, all_on(cut_tetrahedron)},
    {{"VC08PP", prism, refuse}, on_prisms, all_on(prism)},
};

/// Wi = XMUL ∫ (U, V) · ∇F Li dx dy dζ on the lower points of a prism, and nothing on the upper ones.
void through_layer(const VectorRequest& request) {
  request.on_every<Prism>([&in = request.in](const Prism& cell) {
    const auto advection = cell.along(cell.field<prism>(*in.u), cell.field<prism>(*in.v), cell.field<prism>(*in.f));
    const auto lower = cell.integral(in.xmul * advection * test_function<linear>);
    return LocalVector<6>{{lower[0], lower[1], lower[2]}};
  });
}

constexpr VectorCase layer_cases[] = {{{"VC18PP", prism, refuse}, through_layer, {.f = prism, .u = prism, .v = prism}}};

/// Wi = XMUL ∫ G (U, V) · ∇F φi.
void weighted(const VectorRequest& request) {
  request.on_every<Triangle>([&in = request.in](const Triangle& cell) {
    const auto field = [&](OptionalField values) { return cell.field<linear>(*values); };
    const auto advection = cell.along(field(in.u), field(in.v), field(in.f));
    return cell.integral(in.xmul * field(in.g) * advection * test_function<linear>);
  });
}

constexpr VectorCase weighted_cases[] = {
    {{"VC09AA", linear, refuse_naming<'F', 'G', 'U'>}, weighted, {.f = linear, .g = linear, .u = linear, .v = linear}}};

}  // namespace

void advection_vectors(const VectorRequest& request) { dispatch(advection_cases, request); }
void layer_advection_vectors(const VectorRequest& request) { dispatch(layer_cases, request); }
void weighted_advection_vectors(const VectorRequest& request) { dispatch(weighted_cases, request); }

}  // namespace quirval::forms
