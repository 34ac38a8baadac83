/*
 * Checks the mass and diffusion matrices of `matriy` in three ways: against integrals on each
 * element of a small mesh, against fixed values on simple shapes, and against another formula that
 * has to give the same terms. Further cases cover thin layers, clipping and the ways a diffusivity
 * can be stored. The integrands leave out XMUL, because the comparison multiplies by it.
 */
#include "element_samples.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using At = const QuadraturePoint&;

// Element 1 becomes a right triangle of area 0.5 under a layer 1 high.
const SampleShape unit_triangle{1, 0, 0, 1, {0, 0, 0, 1, 1, 1}};
// The area is (4 * 3 - 1 * 1) / 2 = 5.5, and the verticals are 2, 2.5 and 2.5 high.
const SampleShape worked_prism{4, 1, 1, 3, {0, 0.5, 1, 2, 3, 3.5}};

double gradients(Sample phi, Sample psi) { return phi.dx * psi.dx + phi.dy * psi.dy; }

// The columns of `k` hold the xx, yy and xy components; the last one serves both mixed products.
double through_tensor(At at, const Vector& k, Sample phi, Sample psi) {
  return at.field(k, 0) * phi.dx * psi.dx + at.field(k, 1) * phi.dy * psi.dy +
         at.field(k, 2) * (phi.dx * psi.dy + phi.dy * psi.dx);
}

/// `unclipped` with the off-diagonal terms of the sign of `xmul` moved to the diagonal.
std::vector<double> clipped(const ElementMatrices& unclipped, double xmul) {
  const int n = unclipped.rows;
  std::vector<double> terms = unclipped.of();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j && terms[i * n + j] * xmul > 0) terms[i * n + i] += std::exchange(terms[i * n + j], 0);
  // If no term had moved, agreement with the monotone form would show nothing about clipping.
  EXPECT_NE(terms, unclipped.of());
  return terms;
}

TEST(Mass, IsTheIntegralOnEveryElement) {
  for (const auto elm : {boundary_linear, linear, quasi_bubble, quadratic, tetrahedron, cut_tetrahedron, prism})
    for (const double xmul : {1.7, -1.7}) {
      const FeMesh mesh = sample_mesh(elm);
      EXPECT_TRUE(matrix_is_integral("MATMAS", elm, elm, {.xmul = xmul}, mesh,
                                     [](At, Sample phi, Sample psi) { return phi * psi; }));
      EXPECT_EQ(ElementMatrices("MATMAS", elm, elm, {}, mesh).kinds.offdiag_kind, OffDiagonalKind::symmetric);
    }
}

TEST(Mass, FloorsFlatSolids) {
  const SampleShape flat{1, 0, 0, 1, {0, 0, 0, 0, -1, 1e-4}};
  const FeMesh tetrahedra = sample_mesh(tetrahedron, flat);
  // Element 1 has no volume here, yet its off-diagonal terms come to 1e-4 with the sign of `xmul`,
  // and the diagonal to twice that. A zero factor gives plain zeros. Just the first row is
  // compared.
  for (const auto& [xmul, term] : {std::pair{3.0, 1e-4}, {-3.0, -1e-4}, {0.0, 0.0}})
    EXPECT_TRUE(same_terms(ElementMatrices("MATMAS", tetrahedron, cut_tetrahedron, {.xmul = xmul}, tetrahedra).of(),
                           {2 * term, term, term, term}));
  // The verticals measure 0, -1 and 1e-4, but the expected value is that of a prism 1e-3 high
  // throughout: 0.5 / 90 * (3 + 1 + 1) * 1e-3 = 0.5e-3 / 18.
  EXPECT_NEAR(ElementMatrices("MATMAS", prism, prism, {}, sample_mesh(prism, flat))(0, 0), 0.5e-3 / 18, 1e-18);
}

TEST(Diffusion, IsTheIntegralOnTriangles) {
  for (const auto& [elm, viscosity] :
       {std::pair{linear, linear}, {linear, per_triangle}, {quasi_bubble, linear}, {quadratic, linear}}) {
    const FeMesh mesh = sample_mesh(elm);
    const Vector nu = sample_field("NU", viscosity, mesh), k = sample_field("K", viscosity, mesh, 3);
    EXPECT_TRUE(matrix_is_integral("MATDIF", elm, elm, {.xmul = 1.7, .u = nu}, mesh,
                                   [&](At at, Sample phi, Sample psi) { return at.field(nu) * gradients(phi, psi); }));
    EXPECT_TRUE(matrix_is_integral("MATDIF", elm, elm, {.xmul = -1.7, .u = k}, mesh,
                                   [&](At at, Sample phi, Sample psi) { return through_tensor(at, k, phi, psi); }));
  }
}

TEST(Diffusion, TakesASecondFactorOnLinearTriangles) {
  const FeMesh mesh = sample_mesh(linear);
  const Vector u = sample_field("U", linear, mesh), v = sample_field("V", linear, mesh);
  EXPECT_TRUE(matrix_is_integral(
      "MATDIFUV", linear, linear, {.xmul = -1.7, .u = u, .v = v}, mesh,
      [&](At at, Sample phi, Sample psi) { return at.field(u) * at.field(v) * gradients(phi, psi); }));

  const Vector k = sample_field("K", per_triangle, mesh, 3);
  // A per-triangle `v` has no effect on MATDIFUV: the terms equal those of MATDIF with `u` alone.
  EXPECT_EQ(ElementMatrices("MATDIFUV", linear, linear, {.u = u, .v = k}, mesh).of(),
            ElementMatrices("MATDIF", linear, linear, {.u = u}, mesh).of());

  Vector weight = sample_field("W", per_triangle, mesh, 3);
  // With 11 the three columns are read as values at the three corners, linear within the triangle,
  // and not as tensor components.
  weight.dimdisc = 11;
  EXPECT_TRUE(matrix_is_integral(
      "MATDIF3", linear, linear, {.xmul = 1.7, .u = weight, .v = k}, mesh,
      [&](At at, Sample phi, Sample psi) { return at.local_field(linear, weight) * through_tensor(at, k, phi, psi); }));
}

TEST(Diffusion, MonotoneFormClipsAndKeepsZeroRowSums) {
  const FeMesh obtuse = sample_mesh(linear, {1, 0, -1, 1}), prisms = sample_mesh(prism);
  const Vector nu = uniform_field(1, linear, obtuse), k = uniform_field(1, prism, prisms);
  for (const double xmul : {2.0, -2.0}) {
    const double s = xmul / 2;
    // The gradients (-1, -2), (1, 1) and (0, 1) on an area of 0.5 give a term of +0.5 between the
    // last two points. It is clipped to 0, and their diagonal terms grow from 1 and 0.5 to 1.5 and
    // 1, all times `xmul`.
    EXPECT_TRUE(same_terms(ElementMatrices("MATDIF       MON", linear, linear, {.xmul = xmul, .u = nu}, obtuse).of(),
                           {5 * s, -3 * s, -2 * s, -3 * s, 3 * s, 0, -2 * s, 0, 2 * s}));
    const FormulaInputs inputs{.xmul = xmul, .f = k, .g = k, .h = k};
    EXPECT_TRUE(same_terms(ElementMatrices("MATDIF       MON", prism, prism, inputs, prisms).of(),
                           clipped(ElementMatrices("MATDIF", prism, prism, inputs, prisms), xmul)));
  }
  EXPECT_EQ(ElementMatrices("MATDIF       MON", quasi_bubble, quasi_bubble, {.u = nu}, obtuse).of(),
            ElementMatrices("MATDIF", quasi_bubble, quasi_bubble, {.u = nu}, obtuse).of());
}

TEST(Diffusion, IsTheIntegralOnTetrahedra) {
  const FeMesh mesh = sample_mesh(cut_tetrahedron);
  for (const auto elm : {tetrahedron, cut_tetrahedron, per_tetrahedron}) {
    const Vector f = sample_field("F", elm, mesh), g = sample_field("G", elm, mesh), h = sample_field("H", elm, mesh);
    EXPECT_TRUE(matrix_is_integral("MATDIF", tetrahedron, cut_tetrahedron, {.xmul = 1.7, .f = f, .g = g, .h = h}, mesh,
                                   [&](At at, Sample phi, Sample psi) {
                                     return at.field(f) * phi.dx * psi.dx + at.field(g) * phi.dy * psi.dy +
                                            at.field(h) * phi.dz * psi.dz;
                                   }));
  }
  const Vector k = sample_field("K", per_tetrahedron, mesh, 6);
  EXPECT_TRUE(matrix_is_integral("MATDIF", tetrahedron, tetrahedron, {.xmul = -1.7, .f = k}, mesh,
                                 [&](At at, Sample phi, Sample psi) {
                                   // The six columns of `f` hold xx, yy, zz, yz, xz and xy, so `g`
                                   // and `h` can be left out.
                                   constexpr int column[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};
                                   double sum = 0;
                                   for (int a = 0; a < 3; ++a)
                                     for (int b = 0; b < 3; ++b) sum += phi.d(a) * at.field(k, column[a][b]) * psi.d(b);
                                   return sum;
                                 }));
}

TEST(Diffusion, VanishesInCrushedLayers) {
  const auto vanishes = [](const Formula& formula, Discretisation elm, std::array<double, 6> z) {
    const FeMesh mesh = sample_mesh(elm, {.z = z});
    const Vector k = sample_field("K", elm, mesh);
    return same_terms(ElementMatrices(formula, elm, elm, {.f = k, .g = k, .h = k}, mesh).of(), {0, 0, 0, 0});
  };
  for (const auto& [formula, elm] :
       {std::pair{"MATDIF", cut_tetrahedron}, {"MATDIF", prism}, {"MATDIF*  1234", prism}, {"MATDIF*   2 4", prism}}) {
    // One vertical of 0.99e-4 is enough to drop the element, while 1e-4 is kept. Tetrahedron 1 has
    // its corners at heights 0, 0, 0 and 1, so it is not thin itself: it goes because of the layer
    // it is cut from.
    EXPECT_TRUE(vanishes(formula, elm, {0, 0, 0, 1, 1, 0.99e-4})) << formula;
    EXPECT_FALSE(vanishes(formula, elm, {0, 0, 0, 1, 1, 1e-4})) << formula;
  }
  // Each vertical is 1 high, but the second starts at 5, above the tops of the others at 1.
  // MATDIF2 drops such a prism and MATDIF keeps it.
  EXPECT_TRUE(vanishes("MATDIF2", prism, {0, 5, 0, 1, 6, 1}));
  EXPECT_FALSE(vanishes("MATDIF", prism, {0, 5, 0, 1, 6, 1}));
}

TEST(Diffusion, OnPrismsInterpolatesTheDiffusivitiesOverTheHeight) {
  const FeMesh mesh = sample_mesh(prism);
  const Vector f = sample_field("F", prism, mesh), g = sample_field("G", prism, mesh),
               h = uniform_field(0, prism, mesh);
  const auto altered = [&](At at, const Vector& k) {
    // The interpolated quantity is the diffusivity divided by the height of its vertical: 4 on a
    // vertical 2 high enters as 2. The local height then multiplies the result, which gives plain
    // interpolation where all verticals are equal.
    return at.height * at.interpolate(prism, [&](int m) {
      const auto point = [&](int local) { return mesh.ikle(at.element, local); };
      return k[point(m)] / (mesh.z[point(m % 3 + 3)] - mesh.z[point(m % 3)]);
    });
  };
  EXPECT_TRUE(matrix_is_integral("MATDIF", prism, prism, {.xmul = -1.7, .f = f, .g = g, .h = h}, mesh,
                                 [&](At at, Sample phi, Sample psi) {
                                   return altered(at, f) * phi.dx * psi.dx + altered(at, g) * phi.dy * psi.dy;
                                 }));
}

TEST(Diffusion, GivesTheWorkedValuesOnAPrism) {
  struct Term {
    // Two digits counted from 1: 12 is row 1 and column 2, read as a(0, 1).
    int row_and_column;
    double value;
  };
  struct Case {
    const char* formula;
    int unit_axis;
    std::vector<Term> terms;
  };
  // The vertical terms follow by hand: a third of the area 5.5 over a height of 2 is 0.916667, and
  // over 2.5 it is 0.733333. The forms `1 3 ` and `2 4` add up to `1234`: for term 12, -0.333333 +
  // 0.022727 = -0.310606. Neither half is symmetric, but term 21 has the same sum up to rounding.
  const Case cases[] = {
      {"MATDIF", 0, {{11, 0.120846}, {12, -0.205650}, {14, 0.062412}, {15, -0.069236}, {45, -0.221029}, {66, 0.0569}}},
      {"MATDIF", 1, {{11, 0.200758}, {12, 0.015152}, {13, -0.366477}}},
      {"MATDIF", 2, {{14, -0.916667}, {25, -0.733333}, {36, -0.733333}, {44, 0.916667}, {12, 0}}},
      {"MATDIF*  1234", 0, {{11, 0.189394}, {12, -0.310606}, {14, -0.007576}, {15, 0.037879}, {44, 0.25}}},
      {"MATDIF*  1 3 ", 0, {{12, -0.333333}, {21, -0.295455}, {14, 0.015152}, {41, -0.015152}}},
      {"MATDIF*   2 4", 0, {{12, 0.022727}, {21, -0.015152}, {14, -0.022727}, {41, 0.007576}}},
      {"MATDIF*   2 4", 2, {{14, -0.916667}, {52, -0.733333}}},
      {"MATDIF*  1 3 ", 2, {{14, 0}, {11, 0}}},
  };
  const FeMesh mesh = sample_mesh(prism, worked_prism);
  const Vector one = uniform_field(1, prism, mesh), zero = uniform_field(0, prism, mesh);
  for (const auto& [formula, unit_axis, terms] : cases) {
    const FormulaInputs inputs{
        .f = unit_axis == 0 ? one : zero, .g = unit_axis == 1 ? one : zero, .h = unit_axis == 2 ? one : zero};
    const ElementMatrices a(formula, prism, prism, inputs, mesh);
    for (const auto [ij, value] : terms) EXPECT_NEAR(a(ij / 10 - 1, ij % 10 - 1), value, 1e-6) << formula << ' ' << ij;
  }
}

/// A function of z alone has no horizontal gradient, however the layer slopes.
TEST(Diffusion, SplitFormLeavesAStratifiedFieldAtRest) {
  const SampleShape sloping{.z = {0, 0.5, -0.3, 2, 2.5, 1.7}};
  const FeMesh mesh = sample_mesh(prism, sloping);
  const Vector f = uniform_field(2, prism, mesh), g = uniform_field(3, prism, mesh), h = uniform_field(0, prism, mesh);
  const ElementMatrices a("MATDIF*  1234", prism, prism, {.f = f, .g = g, .h = h}, mesh);
  EXPECT_EQ(a.kinds.offdiag_kind, OffDiagonalKind::symmetric);
  for (int i = 0; i < 6; ++i) {
    double product = 0;
    // The heights themselves are the stratified field; the layer is 2 thick everywhere, so top and
    // bottom slope alike.
    for (int j = 0; j < 6; ++j) product += a(i, j) * sloping.z[j];
    EXPECT_NEAR(product, 0, 1e-13);
    // Rules out a matrix of zeros, which would pass the check on the product.
    EXPECT_GT(a(i, i), 0.1);
  }
}

TEST(Diffusion, ReadsAnEdgeWiseDiffusivityAtTheFoot) {
  const FeMesh mesh = sample_mesh(prism, unit_triangle);
  const Vector zero = uniform_field(0, prism, mesh);
  Vector h = field_with({6, 6, 6, 18, 18, 18}, prism, mesh);
  for (const char* formula : {"MATDIF", "MATDIF*  1234"})
    for (const auto& [dimdisc, term] : {std::pair{0, -2.0}, {4111, -1.0}}) {
      // A third of the area 0.5 over a height of 1 makes the term -h / 6. The mean of 6 and 18
      // gives -2, while 4111 takes the foot value 6 and gives -1.
      h.dimdisc = dimdisc;
      EXPECT_DOUBLE_EQ(ElementMatrices(formula, prism, prism, {.f = zero, .g = zero, .h = h}, mesh)(1, 4), term);
    }
}

}  // namespace
}  // namespace quirval::test
