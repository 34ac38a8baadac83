// "MAUGUG": Aij = XMUL ∫ (U · ∇φi) (U · ∇ψj), a diffusion along the streamlines.
#include "library/elements/matrices/transport/velocity_refusals.h"

namespace quirval::forms {
namespace {

template <Discretisation elm, Discretisation velocity>
ElementMatrixKinds on_triangles(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in](const Triangle& cell) {
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v);
    // The same velocity acts on both functions, so the product is unchanged when i and j are
    // exchanged and the symmetric layout holds it.
    return cell.symmetric_integral(in.xmul * cell.along(u, v, test_function<elm>) *
                                   cell.along(u, v, trial_function<elm>));
  });
}

template <Discretisation velocity>
ElementMatrixKinds on_tetrahedra(const MatrixRequest& request) {
  static constexpr double smallest_determinant = 1e-8;
  return on_every<Tetrahedron>(request, [&in = request.in](Tetrahedron cell) {
    // Integrating a product of two derivatives leaves a division by det, so a flat or inverted
    // tetrahedron is given 1e-8 instead of its own value. The cell is taken by value to allow
    // this.
    cell.det = std::max(cell.det, smallest_determinant);
    const auto u = cell.field<velocity>(*in.u), v = cell.field<velocity>(*in.v), w = cell.field<velocity>(*in.w);
    return cell.symmetric_integral(in.xmul * cell.along(u, v, w, test_function<tetrahedron>) *
                                   cell.along(u, v, w, trial_function<tetrahedron>));
  });
}

/// With the mean horizontal velocity, along the layers. "MAUGUG1" is `timed`: it is multiplied by half the time that
/// the flow takes to cross the prism, and stored as a general matrix.
template <bool timed>
ElementMatrixKinds on_prisms(const MatrixRequest& request) {
  static constexpr double smallest_speed = 1e-8;
  return on_every<Prism>(request, [&in = request.in](const Prism& cell) {
    // The mean of the six points makes the velocity one constant per prism, so only the height and
    // the derivatives vary in the form.
    const double u = cell.field<prism>(*in.u).sum() / 6, v = cell.field<prism>(*in.v).sum() / 6;
    const auto form =
        in.xmul * cell.h * cell.along(u, v, test_function<prism>) * cell.along(u, v, trial_function<prism>);
    // The branch is settled at compile time because the two integrals return different types, and
    // the lambda can have only one. `on_every` derives the reported kind from that type.
    if constexpr (timed)
      return cell.integral(0.5 * std::sqrt(cell.det) / std::max(std::hypot(u, v), smallest_speed) * form);
    else
      return cell.symmetric_integral(form);
  });
}

[[noreturn]] void refuse_formula(std::string_view kernel, const Formula& formula) {
  fail({.fr = "{} (IXOR) : FORMULE NON PREVUE : {}", .en = "{} (IXOR) : UNEXPECTED FORMULA: {}"}, kernel,
       formula.text());
}

// Columns count from 1, so "MAUGUG1" has its variant in column 7. A formula with neither '1' nor
// '2' there stops the run.
ElementMatrixKinds prism_variant(const MatrixRequest& request) {
  if (request.formula.column(7) == '1') return on_prisms<true>(request);
  if (request.formula.column(7) == '2') return on_prisms<false>(request);
  refuse_formula(request.kernel, request.formula);
}

// A kernel that only refuses. Its row asks nothing of the fields, so a wrong variant is reported
// as such whatever the velocity is.
ElementMatrixKinds unknown_variant(const MatrixRequest& request) { refuse_formula(request.kernel, request.formula); }

// True also for variant '1', which is provided on prisms but not on tetrahedra.
constexpr bool is_not_plain(const Formula& formula) { return formula.column(7) != '2'; }

template <Discretisation elm, Discretisation velocity>
constexpr MatrixKernel row(std::string_view name) {
  return {name, elm, elm, on_triangles<elm, velocity>, {.u = velocity, .v = velocity}};
}

/// The velocity of code `given` is read as one of `velocity`.
template <Discretisation velocity>
constexpr MatrixKernel tetrahedron_row(Discretisation given) {
  return {"MT04TT", any_tetrahedron, any_tetrahedron, on_tetrahedra<velocity>, {.u = given, .v = given, .w = given}};
}

// The `unknown_variant` row has to precede the other tetrahedron rows, which do not look at the
// formula and would answer variant '1' with the plain matrix. The prism row requires W on prisms
// as well, although `on_prisms` reads only U and V.
constexpr MatrixKernel kernels[] = {
    row<linear, linear>("MT04AA"),
    row<linear, quasi_bubble>("MT04AA"),
    row<linear, quadratic>("MT04AA"),
    row<quasi_bubble, linear>("MT04BB"),
    row<quasi_bubble, quasi_bubble>("MT04BB"),
    row<quadratic, linear>("MT04CC"),
    row<quadratic, quadratic>("MT04CC"),
    {"MT04TT", any_tetrahedron, any_tetrahedron, unknown_variant, {}, is_not_plain},
    tetrahedron_row<tetrahedron>(tetrahedron),
    tetrahedron_row<tetrahedron>(cut_tetrahedron),
    tetrahedron_row<per_tetrahedron>(per_tetrahedron),
    tetrahedron_row<per_tetrahedron>(per_cut_tetrahedron),
    {"MT04PP", prism, prism, prism_variant, {.u = prism, .v = prism, .w = prism}},
};

}  // namespace

ElementMatrixKinds streamline_matrices(const MatrixRequest& request) {
  return dispatch(kernels, request, refuse_velocity);
}

}  // namespace quirval::forms
