// "FMATMA": Aij = XMUL ∫ F φi ψj. "MSLUMP": the mass matrix with the share 1 − F of each row moved to its diagonal.
#include "frame/stop.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

// `weight` may be a number or an interpolated field. It multiplies both functions alike, so the
// result is symmetric for either.
template <Discretisation elm>
auto mass_of(const auto& cell, const auto& weight) {
  return cell.symmetric_integral(weight * test_function<elm> * trial_function<elm>);
}

template <class CellType, Discretisation elm, Discretisation weight>
ElementMatrixKinds weighted(const MatrixRequest& request) {
  return on_every<CellType>(request, [&in = request.in](const CellType& cell) {
    // The word `template` is needed because the type of the cell is a template parameter here.
    return mass_of<elm>(cell, in.xmul * cell.template field<weight>(*in.f));
  });
}

/// For cells whose volume or area element carries their height.
template <class CellType, Discretisation elm>
ElementMatrixKinds upright(const MatrixRequest& request) {
  return on_every<CellType>(request, [&in = request.in](const CellType& cell) {
    // Heights enter without a lower limit, unlike in `prism_mass`, so a prism of zero height
    // yields a zero matrix.
    return mass_of<elm>(cell, in.xmul * cell.h * cell.template field<elm>(*in.f));
  });
}

/// On the boundary, with a weight that is given on the domain.
template <Discretisation elm, Discretisation weight>
ElementMatrixKinds traced(const MatrixRequest& request) {
  return on_every<BoundarySegment>(request, [&in = request.in](const BoundarySegment& cell) {
    // `trace` takes the values of F along the segment from a field numbered on the domain, where
    // `field` would expect one numbered on the boundary.
    return mass_of<elm>(cell, in.xmul * cell.trace<weight>(*in.f));
  });
}

ElementMatrixKinds twice_weighted(const MatrixRequest& request) {
  return on_every<BoundaryTriangle>(request, [&in = request.in](const BoundaryTriangle& cell) {
    // U is one number per triangle and simply scales the matrix, while F is interpolated inside
    // the integral.
    const double u = cell.field<per_boundary_triangle>(*in.u);
    return mass_of<boundary_triangle>(cell, in.xmul * u * cell.field<boundary_triangle>(*in.f));
  });
}

template <Discretisation elm>
ElementMatrixKinds partly_lumped(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    const double consistent = cell.field<per_triangle>(*in.f);
    // The trial functions add up to 1, so the integral of φi alone is the sum of row i of the mass
    // matrix, without computing that row.
    const auto row_sums = cell.integral(in.xmul * (1 - consistent) * test_function<elm>);
    auto matrix = mass_of<elm>(cell, in.xmul * consistent);
    // Row sums are kept whatever F is. On a linear triangle of area A with XMUL = 1 and F = 0.25,
    // the off-diagonal terms are A / 48 and the diagonal is A / 24 + A / 4 = 7A / 24, which again
    // adds up to A / 3. F = 1 leaves the consistent matrix, F = 0 a diagonal one. Symmetry
    // survives because only diagonal terms change.
    unrolled<local_points<elm>>([&](int i) { matrix(i, i) += row_sums[i]; });
    return matrix;
  });
}

// By default a row accepts exactly the discretisations it computes with. The tetrahedron rows
// widen `pair`, so other codes of the same element share one kernel.
template <class CellType, Discretisation elm, Discretisation weight>
constexpr MatrixKernel row(std::string_view name, Accepted pair = elm, Accepted f = weight) {
  return {name, pair, pair, weighted<CellType, elm, weight>, {.f = f}};
}

// `weight` says how F is read along the segment and `f` which domain fields are accepted. Linear
// and quadrilateral fields are both read as linear between the two ends.
template <Discretisation elm, Discretisation weight>
constexpr MatrixKernel traced_row(std::string_view name, Accepted f) {
  return {name, elm, elm, traced<elm, weight>, {.f = f}};
}

constexpr bool has_second_weight(const Formula& formula) { return formula.column(7) == '2'; }
// The exact complement of `has_second_weight`, so one and only one of the two boundary triangle
// rows can answer. Without it the first row would also take a request with a second weight and
// ignore U.
constexpr bool has_one_weight(const Formula& formula) { return !has_second_weight(formula); }

constexpr MatrixKernel weighted_kernels[] = {
    row<Triangle, linear, per_triangle>("MT06AA"),
    row<Triangle, linear, linear>("MT06AA"),
    row<Triangle, quasi_bubble, per_triangle>("MT06BB"),
    row<Triangle, quasi_bubble, linear>("MT06BB"),
    row<Triangle, quasi_bubble, quasi_bubble>("MT06BB"),
    row<Triangle, quadratic, per_triangle>("MT06CC"),
    row<Triangle, quadratic, linear>("MT06CC"),
    row<Triangle, quadratic, quadratic>("MT06CC"),
    row<Tetrahedron, tetrahedron, per_tetrahedron>("MT06TT", any_tetrahedron),
    row<Tetrahedron, tetrahedron, tetrahedron>("MT06TT", any_tetrahedron),
    {"MT06PP", prism, prism, upright<Prism, prism>, {.f = prism}},
    row<BoundarySegment, boundary_linear, per_boundary_segment>("MT0600"),
    row<BoundarySegment, boundary_linear, boundary_linear>("MT0600"),
    traced_row<boundary_linear, boundary_linear>("MT0600", {linear, quadrilateral}),
    row<BoundarySegment, boundary_quadratic, per_boundary_segment>("MT06OC"),
    row<BoundarySegment, boundary_quadratic, boundary_linear>("MT06OC"),
    row<BoundarySegment, boundary_quadratic, boundary_quadratic>("MT06OC"),
    traced_row<boundary_quadratic, boundary_linear>("MT06OC", {linear, quadrilateral}),
    traced_row<boundary_quadratic, boundary_quadratic>("MT06OC", quadratic),
    {"MT06FT",
     any_boundary_triangle,
     any_boundary_triangle,
     weighted<BoundaryTriangle, boundary_triangle, boundary_triangle>,
     {.f = any_boundary_triangle},
     has_one_weight},
    {"MT06FT2",
     any_boundary_triangle,
     any_boundary_triangle,
     twice_weighted,
     {.f = any_boundary_triangle, .u = per_boundary_triangle},
     has_second_weight},
    {"MT06FF",
     lateral_quadrilateral,
     lateral_quadrilateral,
     upright<SideQuadrilateral, lateral_quadrilateral>,
     {.f = lateral_quadrilateral}},
};

// F has to be constant on each triangle, because `partly_lumped` splits the matrix with the single
// number 1 − F.
constexpr MatrixKernel lumped_kernels[] = {
    {"MT07AA", linear, linear, partly_lumped<linear>, {.f = per_triangle}},
    {"MT07BB", quasi_bubble, quasi_bubble, partly_lumped<quasi_bubble>, {.f = per_triangle}},
    {"MT07CC", quadratic, quadratic, partly_lumped<quadratic>, {.f = per_triangle}},
};

// The refusal for "MT06FT2" prints the names of both weights but the code of F alone. Kernels
// without a wording of their own, the lumped ones included, end at the last line.
void refuse(std::string_view kernel, const FormulaInputs& in) {
  if (kernel == "MT06PP") refuse_code(kernel, {'F', *in.f});
  if (kernel == "MT06FT2")
    fail({.fr = "MT06FT2 (IXOR) :\nDISCRETISATION DE F NON PREVUE : {I6} NOM REELS : {A6} ET {A6}",
          .en = "MT06FT2 (IXOR) :\nDISCRETIZATION OF F NOT AVAILABLE:{I6} REAL NAME: {A6} AND {A6}"},
         in.f->elm(), in.f->name, in.u->name);
  refuse_discretisation(kernel, {'F', *in.f});
}

}  // namespace

// The two tables stay apart because a linear pair with F per triangle fits a row in each, and only
// the function called tells them apart.
ElementMatrixKinds weighted_mass_matrices(const MatrixRequest& request) {
  return dispatch(weighted_kernels, request, refuse);
}

ElementMatrixKinds lumped_mass_matrices(const MatrixRequest& request) {
  return dispatch(lumped_kernels, request, refuse);
}

}  // namespace quirval::forms
