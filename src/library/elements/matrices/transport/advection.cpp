// "MATVGR": Aij = XMUL ∫ φi (U · ∇ψj), or its upwind counterpart, the N scheme, when the formula ends in N.
#include "library/elements/core/n_scheme.h"
#include "library/elements/matrices/transport/velocity_refusals.h"

namespace quirval::forms {
namespace {

template <Discretisation elm, Discretisation velocity>
ElementMatrixKinds centred(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v);
    // Only ψj is differentiated, so the matrix is not symmetric and is stored in full.
    return cell.integral(in.xmul * test_function<elm> * cell.along(u, v, trial_function<elm>));
  });
}

/// Adds the N scheme of a triangle with the inflow coefficients `k`, whose point i is `point(i)` of the element.
template <int points>
void add_n_scheme(LocalMatrix<points>& matrix, const Field<linear>& k, const auto& point) {
  // Nine passes run over the pairs of three points: term 5 is (1, 2). The diagonal is left out,
  // and terms are subtracted from what is there, so the matrix has to start at zero and several
  // triangles can be added into one matrix.
  unrolled<9>([&](int term) {
    const int i = term / 3, j = term % 3;
    if (i != j) matrix(point(i), point(j)) -= n_weight(k, i, j);
  });
}

// The velocity is read as linear even from the quasi-bubble and quadratic rows of the table, so
// only its three vertex values count.
ElementMatrixKinds linear_n_scheme(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    const auto k = inflow_coefficients(cell, cell.field<linear>(*in.u), cell.field<linear>(*in.v));
    LocalMatrix<3> matrix;
    // XMUL multiplies the coefficients and not the finished matrix, so a negative XMUL reverses
    // the flow before the upwind weights are formed.
    add_n_scheme(matrix, in.xmul * k, [](int i) { return i; });
    matrix.complete_rows();
    return matrix;
  });
}

ElementMatrixKinds bubble_n_scheme(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    const auto u = cell.field<quasi_bubble>(*in.u), v = cell.field<quasi_bubble>(*in.v);
    LocalMatrix<4> matrix;
    // Each third of the triangle is treated as a linear triangle of its own. A vertex and the
    // centre lie together in two thirds, so their terms add up over two passes.
    unrolled<3>([&](int side) {
      add_n_scheme(matrix, in.xmul * inflow_coefficients(cell, side, u, v),
                   [side](int i) { return point_of_third(side, i); });
    });
    // Rows are completed once, after the last third, because the centre receives terms from all
    // three.
    matrix.complete_rows();
    return matrix;
  });
}

// Its row keeps a quadratic N request from reaching the centred kernel, which would otherwise
// accept it.
ElementMatrixKinds quadratic_n_scheme(const MatrixRequest&) {
  fail({.fr = "MT05CC (IXOR) : SCHEMA N NON PREVU  ", .en = "MT05CC (IXOR) : N SCHEMES NOT AVAILABLE  "});
}

// `velocity` is how the components are read: at the four points, or as one value per tetrahedron.
template <Discretisation velocity>
ElementMatrixKinds on_tetrahedra(const MatrixRequest& request) {
  return on_every<Tetrahedron>(request, [&in = request.in](const Tetrahedron& cell) {
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v), w = cell.field<velocity>(*in.w);
    return cell.integral(in.xmul * test_function<tetrahedron> * cell.along(u, v, w, trial_function<tetrahedron>));
  });
}

/// The horizontal velocity in a prism, and the heights over which it flows.
struct LayerFlow {
  /// SIGMAG: the same discharge, spread over the whole depth of the mesh. The prism stands above `triangle`.
  void spread_over_depth(const FeMesh& mesh, int triangle, int triangles) {
    constexpr double smallest_depth = 1e-6;
    // Elements are numbered layer by layer, so the prism at the surface above `triangle` lies in
    // the last `triangles` elements. With 400 elements and 100 triangles, triangle 7 has its top
    // prism at 307.
    const int top = mesh.nelem - triangles + triangle;
    for (int k = 0; k < 3; ++k) {
      const double depth = mesh.z[mesh.ikle(top, k + 3)] - mesh.z[mesh.ikle(triangle, k)];
      // `std::exchange` hands over the layer height and leaves the full depth in `h[k]`, which
      // keeps the product of height and velocity. A height of 2 in a depth of 10 gives a share of
      // 0.2: a velocity of 1.5 becomes 0.3, and 1.5 · 2 = 0.3 · 10. The floor only guards the
      // division, and `h[k]` keeps the depth as it is.
      const double share = std::exchange(h[k], depth) / std::max(depth, smallest_depth);
      // Points k and k + 3 stand on the same vertical and take the same share.
      for (const int point : {k, k + 3}) {
        u[point] *= share;
        v[point] *= share;
      }
    }
  }

  /// SPECAD: adds F ∇G, where G has three values for each triangle of the horizontal mesh.
  void add_gradient(const Prism& cell, const FormulaInputs& in, int triangle) {
    // Differences from the first vertex suffice, since the gradients of the three basis functions
    // add up to zero. Values 1, 4 and 3 give g2 = 3 and g3 = 2, and a uniform G adds nothing.
    const double g2 = (*in.g)(triangle, 1) - (*in.g)(triangle, 0), g3 = (*in.g)(triangle, 2) - (*in.g)(triangle, 0);
    const auto f = cell.field<prism>(*in.f);
    for (int k = 0; k < 6; ++k) {
      u[k] += f[k] * (cell.gx[1] * g2 + cell.gx[2] * g3) / cell.det;
      v[k] += f[k] * (cell.gy[1] * g2 + cell.gy[2] * g3) / cell.det;
    }
  }

  // Velocities and heights belong together: the horizontal integral uses their product, so a
  // change to one of them alone changes the discharge.
  Field<prism> u, v;
  Field<linear> h;
};

/// Horizontal derivatives follow the layers, and ψj is carried upwards by W at the foot of its own vertical.
ElementMatrixKinds on_prisms(const MatrixRequest& request) {
  const FormulaInputs& in = request.in;
  const FeMesh& mesh = request.mesh;
  const bool sigmag = request.formula.column(7) == '2', specad = request.formula.column(8) == '2';
  if (sigmag && specad)
    fail({.fr = "MT05PP (IXOR) :\nSIGMAG=T ET SPECAD=T : ", .en = "MT05PP (IXOR) :\nSIGMAG=T AND SPECAD=T : "});
  if ((sigmag || specad) && mesh.nplan < 2)
    fail({.fr = "MT05PP (IXOR) : IL FAUT AU MOINS 2 PLANS", .en = "MT05PP (IXOR) : AT LEAST 2 PLANES ARE NEEDED"});
  // The lower bound of 1 avoids a division by zero on a mesh of one plane, which is accepted when
  // neither option is set. With 5 planes and 400 elements there are 100 triangles, and element 307
  // stands above triangle 307 % 100 = 7.
  const int triangles = mesh.nelem / std::max(mesh.nplan - 1, 1);
  // The table row checks U, V and W only, so F and G are checked here, before any element is
  // computed. `add_gradient` reads columns 0 to 2 of G for each triangle.
  if (specad && (in.f->elm() != prism || in.g->size() < triangles || in.g->columns() < 3))
    refuse_case("MT05PP", {{'F', *in.f}, {'G', *in.g}});

  return on_every<Prism>(request, [&](const Prism& cell) {
    // The heights are copied into `flow`, so spreading them over the depth leaves the cell
    // untouched.
    LayerFlow flow{cell.field<prism>(*in.u), cell.field<prism>(*in.v), cell.h};
    if (sigmag) flow.spread_over_depth(mesh, cell.element % triangles, triangles);
    if (specad) flow.add_gradient(cell, in, cell.element % triangles);

    const auto phi = test_function<prism>;
    const auto psi = trial_function<prism>;
    auto matrix = cell.integral(in.xmul * flow.h * phi * cell.along(flow.u, flow.v, psi));
    // No height appears here: the h of the volume element cancels the 1 / h of the vertical
    // derivative.
    const auto upwards = cell.integral(in.xmul * phi * cell.dzeta(psi));
    const auto w = cell.field<linear>(*in.w);
    // W varies with the column and is taken out of the integral, so it is applied to the finished
    // terms: columns 1 and 4 both use w[1].
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) matrix(i, j) += w[j % 3] * upwards(i, j);
    return matrix;
  });
}

constexpr bool is_n_scheme(const Formula& formula) { return formula.column(16) == 'N'; }

template <Discretisation elm, Discretisation velocity>
constexpr MatrixKernel row(std::string_view name) {
  return {name, elm, elm, centred<elm, velocity>, {.u = velocity, .v = velocity}};
}

// These rows have to stand before the plain rows of the same name, which carry no condition and
// would accept an N request too.
constexpr MatrixKernel n_row(std::string_view name, Discretisation elm, decltype(MatrixKernel::compute) scheme,
                             Discretisation velocity) {
  return {name, elm, elm, scheme, {.u = velocity, .v = velocity}, is_n_scheme};
}

/// A request for the N scheme with a velocity that has no row of its own gets the centred matrix.
constexpr MatrixKernel kernels[] = {
    n_row("MT05AA", linear, linear_n_scheme, linear),
    n_row("MT05AA", linear, linear_n_scheme, quasi_bubble),
    n_row("MT05AA", linear, linear_n_scheme, quadratic),
    n_row("MT05BB", quasi_bubble, bubble_n_scheme, quasi_bubble),
    n_row("MT05CC", quadratic, quadratic_n_scheme, quadratic),
    row<linear, per_triangle>("MT05AA"),
    row<linear, linear>("MT05AA"),
    row<linear, quasi_bubble>("MT05AA"),
    row<linear, quadratic>("MT05AA"),
    row<quasi_bubble, per_triangle>("MT05BB"),
    row<quasi_bubble, linear>("MT05BB"),
    row<quasi_bubble, quasi_bubble>("MT05BB"),
    row<quadratic, per_triangle>("MT05CC"),
    row<quadratic, linear>("MT05CC"),
    row<quadratic, quadratic>("MT05CC"),
    {"MT05TT",
     any_tetrahedron,
     any_tetrahedron,
     on_tetrahedra<tetrahedron>,
     {.u = any_tetrahedron, .v = any_tetrahedron, .w = any_tetrahedron}},
    {"MT05TT",
     any_tetrahedron,
     any_tetrahedron,
     on_tetrahedra<per_tetrahedron>,
     {.u = per_any_tetrahedron, .v = per_any_tetrahedron, .w = per_any_tetrahedron}},
    {"MT05PP", prism, prism, on_prisms, {.u = prism, .v = prism, .w = prism}},
};

// For these two kernels the message gives the codes of both U and V. The other names go on to
// `refuse_velocity`, which picks its wording by their last two letters.
void refuse(std::string_view kernel, const FormulaInputs& in) {
  if (kernel == "MT05BB" || kernel == "MT05CC")
    fail({.fr = "{} (IXOR) : TYPES DE VITESSES NON PREVU : {I6}{I6}",
          .en = "{} (IXOR) : TYPES OF VELOCITIES NOT AVAILABLE : {I6}{I6}"},
         kernel, in.u->elm(), in.v->elm());
  refuse_velocity(kernel, in);
}

}  // namespace

ElementMatrixKinds advection_matrices(const MatrixRequest& request) { return dispatch(kernels, request, refuse); }

}  // namespace quirval::forms
