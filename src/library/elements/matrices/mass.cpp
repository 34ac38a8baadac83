// "MATMAS": Aij = XMUL ∫ φi ψj.
#include "library/elements/matrices/kernel.h"

namespace quirval::forms {
namespace {

template <class CellType, Discretisation elm>
ElementMatrixKinds mass(const MatrixRequest& request) {
  return on_every<CellType>(request, [xmul = request.in.xmul](const CellType& cell) {
    // Test and trial functions belong to the same element, so exchanging i and j changes nothing
    // and half of the off-diagonal terms are enough: 3 of 6 on a linear triangle.
    return cell.symmetric_integral(xmul * test_function<elm> * trial_function<elm>);
  });
}

/// No term is smaller than 1e-4 in magnitude, unless XMUL is 0. The off-diagonal ones are XMUL · det / 120.
ElementMatrixKinds tetrahedron_mass(const MatrixRequest& request) {
  constexpr double smallest_term = 1e-4;
  return on_every<Tetrahedron>(request, [xmul = request.in.xmul](Tetrahedron cell) {
    const double sign = (xmul > 0) - (xmul < 0);
    // The floor applies to |XMUL| · det, so the sign is kept apart. With XMUL = −2 and det =
    // 0.003, the product 0.006 is raised to 0.012 and the off-diagonal terms become −0.012 / 120 =
    // −1e-4.
    cell.det = std::max(std::abs(xmul) * cell.det, 120 * smallest_term);
    return cell.symmetric_integral(sign * test_function<tetrahedron> * trial_function<tetrahedron>);
  });
}

ElementMatrixKinds prism_mass(const MatrixRequest& request) {
  // Static, because `std::max` binds a reference to it inside a lambda that does not capture it.
  static constexpr double smallest_height = 1e-3;
  return on_every<Prism>(request, [xmul = request.in.xmul](const Prism& cell) {
    // Each vertex height is limited before the interpolation: 0, 0.5 and 2 become 0.001, 0.5 and
    // 2.
    const auto h = tabulate<Field<linear>>([&](int k) { return std::max(cell.h[k], smallest_height); });
    return cell.symmetric_integral(xmul * h * test_function<prism> * trial_function<prism>);
  });
}

constexpr MatrixKernel kernels[] = {
    {"MT0100", boundary_linear, boundary_linear, mass<BoundarySegment, boundary_linear>},
    {"MT01AA", linear, linear, mass<Triangle, linear>},
    {"MT01BB", quasi_bubble, quasi_bubble, mass<Triangle, quasi_bubble>},
    {"MT01CC", quadratic, quadratic, mass<Triangle, quadratic>},
    {"MT01TT", any_tetrahedron, any_tetrahedron, tetrahedron_mass},
    {"MT01PP", prism, prism, prism_mass},
};

}  // namespace

ElementMatrixKinds mass_matrices(const MatrixRequest& request) { return dispatch(kernels, request); }

}  // namespace quirval::forms
