// "FFBT": the dispersive terms of the Boussinesq equations. F is the depth at rest, and is linear.
#include "frame/stop.h"
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

/// The integrands, in which a and b stand for x or y.
enum class Integrand {
  slope_by_trial_derivative,  ///< F ∂aF φ ∂bψ
  slope_by_test_derivative,   ///< F ∂aF ∂bφ ψ
  slopes,                     ///< ∂aF ∂bF φ ψ
  derivatives,                ///< F² ∂aφ ∂bψ
  gradients,                  ///< F² ∇φ · ∇ψ
};

// The axes a and b are 0 for x and 1 for y. `gradients` sums over both axes itself, so its row
// leaves them at 0.
struct Term {
  std::string_view code;  ///< columns 8 to 16
  Integrand integrand;
  int a = 0;
  int b = 0;
};

constexpr int x_axis = 0, y_axis = 1;

// The letters of a code need not stand in the order a, b: "00XY" has a = y and b = x, so its term
// is F² ∂yφ ∂xψ. Exchanging the two axes would give the transposed matrix.
constexpr Term terms[] = {
    {"     0XX0", Integrand::slope_by_trial_derivative, x_axis, x_axis},
    {"     0YY0", Integrand::slope_by_trial_derivative, y_axis, y_axis},
    {"     0X0Y", Integrand::slope_by_test_derivative, x_axis, y_axis},
    {"     0Y0X", Integrand::slope_by_test_derivative, y_axis, x_axis},
    {"     XX00", Integrand::slopes, x_axis, x_axis},
    {"     XY00", Integrand::slopes, x_axis, y_axis},
    {"     YY00", Integrand::slopes, y_axis, y_axis},
    {"     00XX", Integrand::derivatives, x_axis, x_axis},
    {"     00YY", Integrand::derivatives, y_axis, y_axis},
    {"     00XY", Integrand::derivatives, y_axis, x_axis},
    {"00XX+00YY", Integrand::gradients},
};

// The codes are all nine characters long and all different, so their order in the table has no
// effect. A formula that matches none of them ends the run, with its text in the message.
const Term& requested_term(const Formula& formula, std::string_view kernel) {
  for (const Term& term : terms)
    if (formula.has(8, term.code)) return term;
  fail({.fr = "{} (IXOR) : MATRICE NON PREVUE : {}", .en = "{} (IXOR) : MATRIX NOT IMPLEMENTED:{}"}, kernel,
       formula.text());
}

template <Discretisation elm>
constexpr std::string_view kernel_name = elm == linear ? "MT99AA" : "MT99BB";

template <Discretisation elm>
ElementMatrixKinds boussinesq(const MatrixRequest& request) {
  const Term& term = requested_term(request.formula, kernel_name<elm>);
  const int a = term.a, b = term.b;
  // Static, so that the lambdas below can use them without a capture, as the last one does.
  static constexpr auto phi = test_function<elm>;
  static constexpr auto psi = trial_function<elm>;
  // Each integrand is a type of its own, so the switch picks it once and the loop over the
  // triangles is instantiated for it. F is interpolated from the vertices alone, on quasi-bubble
  // triangles too.
  const auto matrix_of = [&](const auto& form) {
    return on_every<Triangle>(request, [&form, &in = request.in](const Triangle& cell) {
      return cell.integral(in.xmul * form(cell, cell.field<linear>(*in.f)));
    });
  };

  switch (term.integrand) {
    case Integrand::slope_by_trial_derivative:
      return matrix_of([=](const Triangle& c, const auto& f) { return f * c.d(a, f) * phi * c.d(b, psi); });
    case Integrand::slope_by_test_derivative:
      return matrix_of([=](const Triangle& c, const auto& f) { return f * c.d(a, f) * c.d(b, phi) * psi; });
    // F is linear, so its slopes are constant on a triangle and the matrix is ∫ φ ψ times their
    // product: for F = 1 + 2x + 3y, "XY00" multiplies it by 6.
    case Integrand::slopes:
      return matrix_of([=](const Triangle& c, const auto& f) { return c.d(a, f) * c.d(b, f) * phi * psi; });
    // The product f * f is the exact square, a quadratic polynomial. For vertex values 3, 0, 0 its
    // mean is 1.5, where squaring the mean depth would give 1.
    case Integrand::derivatives:
      return matrix_of(
          [=](const Triangle& c, const auto& f) { return seen_by_gradients<elm>(f * f) * c.d(a, phi) * c.d(b, psi); });
    // Goes on to the return after the switch, so that the function ends in a return.
    case Integrand::gradients: break;
  }
  return matrix_of([](const Triangle& c, const auto& f) {
    return seen_by_gradients<elm>(f * f) * (c.dx(phi) * c.dx(psi) + c.dy(phi) * c.dy(psi));
  });
}

constexpr MatrixKernel kernels[] = {
    {kernel_name<linear>, linear, linear, boussinesq<linear>, {.f = linear}},
    {kernel_name<quasi_bubble>, quasi_bubble, quasi_bubble, boussinesq<quasi_bubble>, {.f = linear}},
};

void refuse(std::string_view kernel, const FormulaInputs& in) {
  fail({.fr = "{} (IXOR) : TYPE DE F : {I6} NON PREVU", .en = "{} (IXOR) : TYPE OF F:{I6} NOT IMPLEMENTED"}, kernel,
       in.f->elm());
}

}  // namespace

ElementMatrixKinds boussinesq_matrices(const MatrixRequest& request) { return dispatch(kernels, request, refuse); }

}  // namespace quirval::forms
