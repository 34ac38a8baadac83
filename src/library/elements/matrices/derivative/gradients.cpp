// The matrices of one derivative ∂, along the axis that the last letter of the formula names.
//
//   "MATGRA": Aij =  XMUL ∫ φi ∂ψj
//   "MATFGR": Aij = −XMUL ∫ F ψj ∂φi on triangles, and +XMUL ∫ F ψj ∂φi/∂z on solids
//   "MATGRF": Aij = −XMUL ∫ ψj ∂(F φi)
#include "library/elements/matrices/derivative/component.h"

namespace quirval::forms {
namespace {

// The axis is read in the capture, before the loop, so a wrong letter stops the run before any
// triangle is computed. On the triangle (0, 0), (1, 0), (0, 1) with linear points and X, ∂ψ is −1,
// 1, 0 and each φi integrates to 1/6, so each row is XMUL times −1/6, 1/6, 0. Rows sum to 0, as a
// constant has no gradient.
template <Discretisation rows, Discretisation cols>
ElementMatrixKinds gradient(const MatrixRequest& request) {
  return on_every<Triangle>(request, [xmul = request.in.xmul, axis = horizontal_axis(request)](const Triangle& cell) {
    return cell.integral(xmul * test_function<rows> * cell.d(axis, trial_function<cols>));
  });
}

// `weight` says how F is interpolated, independently of the rows and columns. The derivative falls
// on the test function, so here it is the columns that sum to 0. With F = 1 the matrix is minus
// the transpose of `gradient` with its rows and columns exchanged.
template <Discretisation rows, Discretisation cols, Discretisation weight>
ElementMatrixKinds divergence(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in, axis = horizontal_axis(request)](const Triangle& cell) {
    return cell.integral(-in.xmul * cell.field<weight>(*in.f) * trial_function<cols> *
                         cell.d(axis, test_function<rows>));
  });
}

/// The derivative is vertical whatever the letter of the formula.
ElementMatrixKinds tetrahedron_divergence(const MatrixRequest& request) {
  // Whole and cut tetrahedra have the same four linear shape functions, so one kernel serves both.
  return on_every<Tetrahedron>(request, [&in = request.in](const Tetrahedron& cell) {
    const auto f = cell.field<tetrahedron>(*in.f);
    return cell.integral(in.xmul * f * trial_function<tetrahedron> * cell.dz(test_function<tetrahedron>));
  });
}

// In a prism of height H, ∂/∂z is 1/H ∂/∂ζ and dz is H dζ: the height cancels, and the derivative
// along ζ is enough.
ElementMatrixKinds prism_divergence(const MatrixRequest& request) {
  return on_every<Prism>(request, [&in = request.in](const Prism& cell) {
    return cell.integral(in.xmul * cell.field<prism>(*in.f) * trial_function<prism> * cell.dzeta(test_function<prism>));
  });
}

template <Discretisation rows, Discretisation cols, Discretisation weight>
ElementMatrixKinds product_gradient(const MatrixRequest& request) {
  return on_every<Triangle>(request, [&in = request.in, axis = horizontal_axis(request)](const Triangle& cell) {
    const auto f = cell.field<weight>(*in.f);
    // The product is formed inside the derivative, which expands it to ∂F φi + F ∂φi. Column j
    // therefore sums to −XMUL ∫ ψj ∂F, not to 0. Where F is constant its slope is exactly 0, and
    // the matrix is that of `divergence`.
    return cell.integral(-in.xmul * trial_function<cols> * cell.d(axis, f * test_function<rows>));
  });
}

template <Discretisation rows, Discretisation cols>
constexpr MatrixKernel gradient_row(std::string_view name) {
  return {name, rows, cols, gradient<rows, cols>};
}

// `weight` fixes how the kernel interpolates F, and `f` which types of F the row lets in. They
// differ where the kernel reads fewer points than F has, as in MT08AA.
template <Discretisation rows, Discretisation cols, Discretisation weight>
constexpr MatrixKernel divergence_row(std::string_view name, Accepted f = weight) {
  return {name, rows, cols, divergence<rows, cols, weight>, {.f = f}};
}

template <Discretisation rows, Discretisation cols, Discretisation weight>
constexpr MatrixKernel product_row(std::string_view name, Accepted f = weight) {
  return {name, rows, cols, product_gradient<rows, cols, weight>, {.f = f}};
}

/// On linear triangles a quasi-bubble F is read at the vertices only.
constexpr Accepted at_vertices{linear, quasi_bubble};

// Z is 2, after X and Y. As the condition of the prism row, this keeps a horizontal letter from a
// kernel that takes the vertical derivative regardless.
constexpr bool is_vertical(const Formula& formula) { return formula.icoord() == 2; }

// The last two letters of a name give the rows, then the columns: A is linear, B quasi-bubble, C
// quadratic. MT13CA thus has six rows and three columns.
constexpr MatrixKernel gradient_kernels[] = {
    gradient_row<linear, linear>("MT13AA"),       gradient_row<linear, quasi_bubble>("MT13AB"),
    gradient_row<quasi_bubble, linear>("MT13BA"), gradient_row<quasi_bubble, quasi_bubble>("MT13BB"),
    gradient_row<quadratic, linear>("MT13CA"),    gradient_row<quadratic, quadratic>("MT13CC"),
};

// Two rows may share a name: they differ in the F that they accept, and so in how it is
// interpolated. MT08BB reads a linear F at three points and a quasi-bubble F at four, its centre
// included.
constexpr MatrixKernel divergence_kernels[] = {
    divergence_row<linear, linear, linear>("MT08AA", at_vertices),
    divergence_row<linear, quasi_bubble, linear>("MT08AB"),
    divergence_row<linear, quasi_bubble, quasi_bubble>("MT08AB"),
    divergence_row<linear, quadratic, linear>("MT08AC"),
    divergence_row<linear, quadratic, quadratic>("MT08AC"),
    divergence_row<quasi_bubble, linear, linear>("MT08BA"),
    divergence_row<quasi_bubble, linear, quasi_bubble>("MT08BA"),
    divergence_row<quasi_bubble, quasi_bubble, linear>("MT08BB"),
    divergence_row<quasi_bubble, quasi_bubble, quasi_bubble>("MT08BB"),
    {"MT08TT", any_tetrahedron, any_tetrahedron, tetrahedron_divergence, {.f = any_tetrahedron}},
    {"MT08PP", prism, prism, prism_divergence, {.f = prism}, is_vertical},
};

// The same pairs and types of F as the triangle rows of `divergence_kernels`; there are no rows
// for solids.
constexpr MatrixKernel product_kernels[] = {
    product_row<linear, linear, linear>("MT11AA", at_vertices),
    product_row<linear, quasi_bubble, linear>("MT11AB"),
    product_row<linear, quasi_bubble, quasi_bubble>("MT11AB"),
    product_row<linear, quadratic, linear>("MT11AC"),
    product_row<linear, quadratic, quadratic>("MT11AC"),
    product_row<quasi_bubble, linear, linear>("MT11BA"),
    product_row<quasi_bubble, linear, quasi_bubble>("MT11BA"),
    product_row<quasi_bubble, quasi_bubble, linear>("MT11BB"),
    product_row<quasi_bubble, quasi_bubble, quasi_bubble>("MT11BB"),
};

// Serves both tables that take F. The kernels with a message of their own are tested first; the
// others, such as MT08AB or MT11AC, go on to `refuse_code`.
void refuse_weight(std::string_view kernel, const FormulaInputs& in) {
  if (kernel == "MT08PP") refuse_on_prisms(kernel, {{'F', *in.f}});
  if (kernel == "MT08TT")
    fail({.fr = "MT08TT (IXOR) : TYPE DE F NON PREVU : {I6}", .en = "MT08TT (IXOR): TYPE OF F NOT IMPLEMENTED: {I6}"},
         in.f->elm());
  if (kernel == "MT08AC")  // the English message does not name the field: its field is zero columns wide
    fail({.fr = "MT08AC (IXOR) :\nDISCRETISATION DE F : {I6} NON PREVUE NOM REEL DE F : {A6}",
          .en = "MT08AC (IXOR) :\nDISCRETIZATION OF F : {I6} NOT AVAILABLE{A0}"},
         in.f->elm(), in.f->name);
  if (kernel == "MT11AA")
    fail({.fr = "MT11AA (IXOR) :\nDISCRETISATION DE F : {I6} NON PREVUE",
          .en = "MT11AA (IXOR) :\nDISCRETISATION OF F: {I6} NOT AVAILABLE"},
         in.f->elm());
  refuse_code(kernel, {'F', *in.f});
}

}  // namespace

// No refusal is passed, since no row of this table takes a field.
ElementMatrixKinds gradient_matrices(const MatrixRequest& request) { return dispatch(gradient_kernels, request); }

ElementMatrixKinds divergence_matrices(const MatrixRequest& request) {
  return dispatch(divergence_kernels, request, refuse_weight);
}

ElementMatrixKinds product_gradient_matrices(const MatrixRequest& request) {
  return dispatch(product_kernels, request, refuse_weight);
}

}  // namespace quirval::forms
