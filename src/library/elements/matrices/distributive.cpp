// "MAMURD": upwind residual distribution on meshes built from planes. Term (i, j) is the flux that point i receives
// from point j, so none is negative. H holds the net horizontal inflow of each local point of each element, and W the
// vertical velocity on each vertical edge, at its foot.
#include "frame/stop.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

constexpr double negligible_flux = 1e-10;

/// The points of a prism in the order of their roles: the triangle p, then the triangle q, in which q + k is on the
/// vertical of p + k. The fluxes of verticals 1 and 2 go from p to q, and only that of vertical 0 may oppose them.
constexpr int p = 0, q = 3;

/// The local point that takes the role p + 0, by which of the three vertical velocities are positive.
constexpr int first_point[8] = {3, 3, 4, 2, 5, 1, 0, 0};

using Inflows = Field<prism>;

/// The N scheme's flux from one point of a triangle to another.
double n_flux(const Inflows& inflow, int from, int to) { return std::max(0.0, std::min(-inflow[from], inflow[to])); }

/// Where vertical 0 opposes the others, removes the circulation that they close through both triangles.
void cancel_circulation(Inflows& inflow, LocalMatrix<6>& a) {
  double loop[3] = {};
  for (const int k : {1, 2})
    loop[k] = std::min(a(q + k, p + k), std::max(n_flux(inflow, q + k, q), n_flux(inflow, p, p + k)));
  const double total = loop[1] + loop[2], cancelled = std::min(a(p, q), total);
  if (cancelled <= negligible_flux) return;
  for (const int k : {1, 2}) {
    const double share = cancelled / total * loop[k];
    inflow[p + k] -= share;
    inflow[q + k] += share;
    a(q + k, p + k) -= share;
  }
  inflow[p] += cancelled;
  inflow[q] -= cancelled;
  a(p, q) -= cancelled;
}

/// What a vertical flux takes from the two horizontal fluxes that meet one of its ends.
struct Diversion {
  double available = 0;
  double taken = 0;
  double fraction[2] = {};

  Diversion(double vertical_flux, double& first, double& second)
      : available(first + second), taken(std::min(vertical_flux, available)) {
    if (taken <= negligible_flux) return;
    fraction[0] = first / available;
    fraction[1] = second / available;
    first -= taken * fraction[0];
    second -= taken * fraction[1];
  }
};

/// Joins the flux of vertical k, from the triangle `from` to the triangle `to`, with the horizontal fluxes that feed
/// it and those that it feeds, into direct fluxes between their far ends. Every point keeps its net inflow.
void shortcut_vertical(LocalMatrix<6>& a, int k, int from, int to) {
  const int other[2] = {(k + 1) % 3, (k + 2) % 3};
  double& vertical_flux = a(to + k, from + k);
  const Diversion upstream(vertical_flux, a(from + k, from + other[0]), a(from + k, from + other[1]));
  const Diversion downstream(vertical_flux, a(to + other[0], to + k), a(to + other[1], to + k));
  vertical_flux = std::max(0.0, vertical_flux - std::max(upstream.available, downstream.available));

  for (const int m : {0, 1}) {
    a(to + k, from + other[m]) += std::max(0.0, upstream.taken - downstream.available) * upstream.fraction[m];
    a(to + other[m], from + k) += std::max(0.0, downstream.taken - upstream.available) * downstream.fraction[m];
  }

  // What passes both ends goes straight along the other two verticals as far as possible.
  const double through = std::min(upstream.taken, downstream.taken);
  const auto share = [&](int m, int n) { return through * downstream.fraction[m] * upstream.fraction[n]; };
  const double uncrossed = std::min(share(0, 1), share(1, 0));
  for (const int m : {0, 1})
    for (const int n : {0, 1}) a(to + other[m], from + other[n]) += share(m, n) + (m == n ? uncrossed : -uncrossed);
}

LocalMatrix<6> distribute_on_prism(const Prism& cell, const FormulaInputs& in) {
  const auto w = cell.field<linear>(*in.w);
  const int rising = (w[0] > 0) + 2 * (w[1] > 0) + 4 * (w[2] > 0);
  const int first = first_point[rising];
  const auto point_of = [first](int role) { return (first + role) % 3 + 3 * ((first / 3 + role / 3) % 2); };

  LocalMatrix<6> a;
  for (int k = 0; k < 3; ++k) a(q + k, p + k) = std::abs(w[point_of(k) % 3]) * cell.area() * in.xmul / 3;
  if (rising != 0 && rising != 7) std::swap(a(q, p), a(p, q));

  auto inflow = tabulate<Inflows>([&](int role) { return (*in.h)(cell.element, point_of(role)); });
  cancel_circulation(inflow, a);
  for (const int triangle : {p, q})
    for (int i = triangle; i < triangle + 3; ++i)
      for (int j = triangle; j < triangle + 3; ++j) a(i, j) = n_flux(inflow, j, i);
  shortcut_vertical(a, 0, q, p);
  for (int k = 0; k < 3; ++k) shortcut_vertical(a, k, p, q);

  LocalMatrix<6> by_point;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) by_point(point_of(i), point_of(j)) = a(i, j);
  return by_point;
}

/// XMUL · H, plus the flux along the vertical edge. The first tetrahedron over a triangle starts with its corners.
Field<tetrahedron> net_inflows(const Tetrahedron& cell, const FormulaInputs& in) {
  const DomainCell<2> below{{cell.mesh, cell.element % cell.mesh.base.nelem}};
  const auto x = below.field<linear>(cell.mesh.x), y = below.field<linear>(cell.mesh.y);
  const double third = ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])) * in.xmul / 6;

  auto inflow = in.xmul * cell.local_field<tetrahedron>(*in.h);
  for (int foot = 0; foot < 4; ++foot)
    for (int top = 0; top < 4; ++top)
      if (cell.point(top) == cell.point(foot) + cell.mesh.base.npoin) {
        const double flux = (*in.w)[cell.point(foot)] * third;
        inflow[foot] -= flux;
        inflow[top] += flux;
      }
  return inflow;
}

/// The N scheme. A negligible flow is routed through the last point.
LocalMatrix<4> distribute_on_tetrahedron(const Field<tetrahedron>& inflow) {
  const auto gain = tabulate<Field<tetrahedron>>([&](int k) { return std::max(0.0, inflow[k]); });
  const auto loss = gain - inflow;
  LocalMatrix<4> a;
  if (const double total = gain.sum(); total > negligible_flux) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) a(i, j) = gain[i] * loss[j] / total;
  } else {
    for (int k = 0; k < 3; ++k) {
      a(k, 3) = gain[k];
      a(3, k) = loss[k];
    }
  }
  return a;
}

/// With "PSI" the diagonal is not wanted.
template <class CellType>
ElementMatrixKinds distribute(const MatrixRequest& request, const auto& fluxes) {
  if (request.formula.has(14, "PSI")) {
    store_matrices<CellType, false>(request.mesh, request.t, request.xm, fluxes);
    return {.lego = false};
  }
  return on_every<CellType>(request, [&](const CellType& cell) {
    auto a = fluxes(cell);
    a.complete_rows();
    return a;
  });
}

void refuse(std::string_view kernel, const FormulaInputs&) {
  say("{} DISCRETISATION NON PREVUE", kernel);
  throw Stop(error_exit_status);
}

void check_inflows(std::string_view kernel, const MatrixRequest& request, int points) {
  if (request.in.h->size() < request.mesh.nelem || request.in.h->columns() < points) refuse(kernel, request.in);
}

ElementMatrixKinds on_prisms(const MatrixRequest& request) {
  check_inflows("MT14PP", request, 6);
  return distribute<Prism>(request, [&](const Prism& cell) { return distribute_on_prism(cell, request.in); });
}

ElementMatrixKinds on_tetrahedra(const MatrixRequest& request) {
  check_inflows("MT14TT", request, 4);
  if (request.mesh.nplan < 2)
    fail({.fr = "MT14TT (IXOR) : IL FAUT AU MOINS 2 PLANS : {I6}",
          .en = "MT14TT (IXOR) : AT LEAST 2 PLANES NEEDED:{I6}"},
         request.mesh.nplan);
  return distribute<Tetrahedron>(
      request, [&](const Tetrahedron& cell) { return distribute_on_tetrahedron(net_inflows(cell, request.in)); });
}

constexpr MatrixKernel kernels[] = {
    {"MT14PP", prism, prism, on_prisms, {.w = prism}},
    {"MT14TT", cut_tetrahedron, cut_tetrahedron, on_tetrahedra, {.w = cut_tetrahedron}},
};

}  // namespace

ElementMatrixKinds distributive_matrices(const MatrixRequest& request) { return dispatch(kernels, request, refuse); }

}  // namespace quirval::forms
