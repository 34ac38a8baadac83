/*
 * Evaluates weak forms built from fields, test functions and their derivatives, and compares the
 * element terms with integrals of the same integrand taken at quadrature points. Four of the six
 * tests therefore write each product twice, once on a cell and once on samples, and the two must
 * change together. The vector tests go through vector_is, which visits the elements of a mesh; the
 * others integrate over one sample element.
 */
#include "element_samples.h"
#include "library/elements/core/element_loops.h"

namespace quirval::test {
namespace {

using namespace forms;
using At = const QuadraturePoint&;

// The form is called with each cell, and its integral becomes a row of w. Each row is then
// compared with integrate_vector, and the first element that differs ends the loop with its
// result. elm must match CellType, since it sets both the element count and the reference
// integral.
template <class CellType>
testing::AssertionResult vector_is(const FeMesh& mesh, Discretisation elm, const auto& form,
                                   const VectorIntegrand& integrand) {
  Vector w;
  store_vectors<CellType>(mesh, w, [&](const CellType& cell) { return cell.integral(form(cell)); });
  for (int e = 0; e < element_count(mesh, elm); ++e) {
    std::vector<double> terms;
    terms.reserve(w.columns());
    for (int k = 0; k < w.columns(); ++k) terms.push_back(w(e, k));
    if (auto result = same_terms(terms, integrate_vector(mesh, elm, e, integrand)); !result) return result;
  }
  return testing::AssertionSuccess();
}

TEST(WeakForm, MixesInterpolationsAndOrdersOfDerivatives) {
  const FeMesh mesh = sample_mesh(quasi_bubble);
  const Vector f = sample_field("F", quasi_bubble, mesh), g = sample_field("G", linear, mesh);
  EXPECT_TRUE(vector_is<Triangle>(
      mesh, quasi_bubble,
      [&](const Triangle& cell) {
        const auto a = cell.field<quasi_bubble>(f);
        const auto b = cell.field<linear>(g);
        const auto phi = test_function<quasi_bubble>;
        // The reference expands dy(b * phi) by the product rule, so the form has to differentiate
        // the product and not phi alone.
        return (a * a - b + 2) * phi + cell.dx(a) * cell.dy(b * phi) / 3;
      },
      [&](At at, Sample phi) {
        const Sample a = at.field(f), b = at.field(g);
        return (a * a - b + 2) * phi + a.dx * (b.dy * phi + b * phi.dy) / 3;
      }));
}

TEST(WeakForm, CompletesTheColumnsOfARectangularMatrix) {
  const FeMesh mesh = sample_mesh(quadratic);
  const Vector f = sample_field("F", quadratic, mesh);
  const Triangle cell(mesh, sample_element);
  // Rows follow the linear test function and columns the quadratic trial function, in the order of
  // the two discretisations given to integrate_matrix.
  const auto a = cell.integral(cell.field<quadratic>(f) * trial_function<quadratic> * cell.dy(test_function<linear>));
  EXPECT_TRUE(same_terms({std::begin(a.values), std::end(a.values)},
                         integrate_matrix(mesh, linear, quadratic, sample_element,
                                          [&](At at, Sample phi, Sample psi) { return at.field(f) * psi * phi.dy; })));
}

TEST(WeakForm, DifferentiatesAConstantFieldToExactlyZero) {
  const FeMesh mesh = sample_mesh(quadratic);
  const Vector level = uniform_field(1234.567, quadratic, mesh);
  const Triangle cell(mesh, sample_element);
  const auto terms = cell.integral(cell.dx(cell.field<quadratic>(level)) * test_function<quadratic>);
  // Exact comparison is meant: 1234.567 has no exact binary form, so a derivative that leaves a
  // rounding residue fails.
  for (const double term : terms.values) EXPECT_EQ(term, 0.0);
}

TEST(WeakForm, FollowsTheSlopesOfAPrism) {
  const FeMesh mesh = sample_mesh(prism);
  const Vector f = sample_field("F", prism, mesh);
  EXPECT_TRUE(vector_is<Prism>(
      mesh, prism,
      [&](const Prism& cell) {
        const auto a = cell.field<prism>(f);
        // The integral over a prism leaves out its height, so the form carries it: h_dy(a) stands
        // for a.dy, dzeta(a) for a.dz, and h * dx(a) for a.layer_dx.
        return (a * cell.h_dy(a) + cell.dzeta(a) + cell.h * cell.dx(a)) * test_function<prism>;
      },
      [&](At at, Sample phi) {
        const Sample a = at.field(f);
        return (a * a.dy + a.dz + a.layer_dx) * phi;
      }));
}

TEST(WeakForm, StaysFiniteOnAFlatTetrahedron) {
  const FeMesh mesh = sample_mesh(tetrahedron, {1, 0, 0, 1, {}});
  const Vector f = field_with({0, 0, 0, 24}, tetrahedron, mesh);
  const Tetrahedron cell(mesh, sample_element);
  // With a base of area 1/2 and height H, the slope 24 / H times a quarter of the volume, H / 24,
  // is 1. H cancels, so it must not be divided by.
  EXPECT_DOUBLE_EQ(cell.integral(cell.dz(cell.field<tetrahedron>(f)) * test_function<tetrahedron>)[0], 1);
}

TEST(WeakForm, IntegratesOverTheBoundary) {
  const FeMesh triangles = sample_mesh(quadratic), tetrahedra = sample_mesh(tetrahedron), prisms = sample_mesh(prism);
  const Vector f = sample_field("F", boundary_quadratic, triangles);
  EXPECT_TRUE(vector_is<BoundarySegment>(
      triangles, boundary_quadratic,
      [&](const BoundarySegment& cell) {
        return cell.n(0) * cell.field<boundary_quadratic>(f) * test_function<boundary_quadratic>;
      },
      [&](At at, Sample phi) { return at.normal[0] * at.field(f) * phi; }));

  const Vector u = sample_field("U", prism, prisms);
  const auto flux = [&](At at, Sample phi) { return at.field(u) * at.normal[1] * phi; };
  EXPECT_TRUE(vector_is<BoundaryTriangle>(
      tetrahedra, boundary_triangle,
      [&](const BoundaryTriangle& cell) {
        return cell.n(1) * cell.trace<boundary_triangle>(u) * test_function<boundary_triangle>;
      },
      flux));
  EXPECT_TRUE(vector_is<SideQuadrilateral>(
      prisms, lateral_quadrilateral,
      [&](const SideQuadrilateral& cell) {
        // The factor h is in the form alone, as on the prisms; flux describes the real surface.
        return cell.n(1) * cell.h * cell.trace<lateral_quadrilateral>(u) * test_function<lateral_quadrilateral>;
      },
      flux));
}

}  // namespace
}  // namespace quirval::test
