/*
 * Covers the element vectors whose results can be worked out by hand or that depart from a plain
 * integral: the PSI distribution, lumped and layered formulas, and the options that clear an
 * element. Most cases use a right triangle with legs of 1, with simple heights and an XMUL chosen
 * to make the expected values whole. The rest compare two formulas with each other or with a
 * quadrature.
 */
#include <cmath>
#include <numeric>

#include "element_vectors.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using Values = std::vector<double>;

// The corners in plan are (0, 0), (1, 0) and (0, 1), of area 1/2. The lower plane lies at 0 and
// the upper one at 1, 2 and 3, so the mean height is 2 and the volume 1.
constexpr SampleShape unit_shape{1, 0, 0, 1, {0, 0, 0, 1, 2, 3}};

double sum(const Values& values) { return std::accumulate(values.begin(), values.end(), 0.0); }
// Exact, with no tolerance. A NaN makes it false, and an empty vector makes it true.
bool vanishes(const Values& values) { return values == Values(values.size(), 0.0); }

// 1234.567 has no exact binary form, so rounding would show if a formula summed products of the
// values. The result is exactly 0 when it is built on differences between points.
TEST(Vectors, AConstantFieldHasExactlyNoGradient) {
  for (const Discretisation elm : {linear, quasi_bubble, quadratic}) {
    const FeMesh mesh = sample_mesh(elm);
    const Vector flat = uniform_field(1234.567, elm, mesh), u = sample_field("U", elm, mesh);
    const FormulaInputs inputs{.xmul = 1.7, .f = flat, .g = u, .u = u, .v = u};
    for (const char* formula : {"GRADF          X", "GRADF          Y", "VGRADF", "VGRADF       PSI"})
      EXPECT_TRUE(vanishes(element_vector(formula, elm, inputs, mesh))) << formula;
    if (elm == quadratic) continue;
    EXPECT_TRUE(vanishes(element_vector("GGRADF         X", elm, inputs, mesh)));
    // HUGRADP3 is checked on linear triangles alone, with the flat field as H, the one that it
    // differentiates.
    if (elm != linear) continue;
    EXPECT_TRUE(vanishes(element_vector("HUGRADP3", elm, {.f = u, .g = u, .h = flat}, mesh)));
  }
}

// The residual is the sum of k·F over the corners, and points with positive k are downstream. In
// the third row k = (−3, 1, 2) and F = (0, 1, 3) give the shares 1 and 6. With F = (0, −1, 3) they
// would be −1 and 6, so the one against the residual is dropped and the other point gets the whole
// 5.
TEST(Psi, SendsTheResidualDownstream) {
  const FeMesh mesh = sample_mesh(linear, unit_shape);
  struct Row {
    double u, v;
    Vector f;
    Values shares;  // k = (−u − v, u, v) / 2
  };
  const Row rows[] = {
      {1, 0, field_with({0, 1, 7}, linear, mesh), {0, 0.5, 0}},
      {-2, -4, field_with({0, 1, 3}, linear, mesh), {-7, 0, 0}},
      {2, 4, field_with({0, 1, 3}, linear, mesh), {0, 1, 6}},
      {2, 4, field_with({0, -1, 3}, linear, mesh), {0, 0, 5}},
      {2, 4, field_with({0, 1, -3}, linear, mesh), {0, 0, -5}},
  };
  for (const auto& [u, v, f, shares] : rows) {
    const Vector us = uniform_field(u, linear, mesh), vs = uniform_field(v, linear, mesh);
    EXPECT_TRUE(
        same_terms(element_vector("VGRADF       PSI", linear, {.f = f, .u = us, .v = vs}, mesh), shares, 1e-14));
    // A negative factor has to mirror the shares, so the limiting must compare signs with the
    // residual and not with 0.
    EXPECT_TRUE(same_terms(element_vector("VGRADF       PSI", linear, {.xmul = -1, .f = f, .u = us, .v = vs}, mesh),
                           {-shares[0], -shares[1], -shares[2]}, 1e-14));
  }
}

TEST(Psi, KeepsTheResidualAndItsSignOnEveryTriangle) {
  for (const Discretisation elm : {linear, quasi_bubble}) {
    const FeMesh mesh = rectangle_mesh(island_basin, {.elm = elm});
    const Vector f = sample_field("F", elm, mesh), u = sample_field("U", elm, mesh), v = sample_field("V", elm, mesh);
    const FormulaInputs inputs{.xmul = -1, .f = f, .u = u, .v = v};
    for (int e = 0; e < mesh.nelem; ++e) {
      const Values shares = element_vector("VGRADF       PSI", elm, inputs, mesh, e);
      // Plain VGRADF splits the same residual differently, but its sum is the same.
      const double residual = sum(element_vector("VGRADF", elm, inputs, mesh, e));
      EXPECT_NEAR(sum(shares), residual, 1e-13);
      // A quasi-bubble triangle adds up the shares of three inner triangles whose residuals may
      // differ in sign, so the check on single points holds for linear ones alone.
      if (elm != linear) continue;
      for (const double share : shares) EXPECT_GE(share * residual, 0);
    }
  }
}

TEST(Psi, RicherTriangles) {
  FeMesh mesh = sample_mesh(quadratic, unit_shape);
  // The 9s at the middles must not matter. The corners get the linear shares (0, 0.5, 0), and each
  // middle the mean of its two ends: 0.25, 0.25 and 0.
  Vector f = field_with({0, 1, 0, 9, 9, 9}, quadratic, mesh), u = uniform_field(1, linear, mesh);
  const Vector v = uniform_field(0, linear, mesh);
  EXPECT_TRUE(same_terms(element_vector("VGRADF       PSI", quadratic, {.f = f, .u = u, .v = v}, mesh),
                         {0, 0.5, 0, 0.25, 0.25, 0}));

  // F = x carried along x: each third sends its 1/6 on, the western one to the centre and the others to the east.
  mesh = sample_mesh(quasi_bubble, unit_shape);
  f = field_with({0, 1, 0, 1.0 / 3}, quasi_bubble, mesh);
  u = uniform_field(1, quasi_bubble, mesh);
  const Vector still = uniform_field(0, quasi_bubble, mesh);
  EXPECT_TRUE(same_terms(element_vector("VGRADF       PSI", quasi_bubble, {.f = f, .u = u, .v = still}, mesh),
                         {0, 1.0 / 3, 0, 1.0 / 6}));
}

// In the prism each point gets a sixth of the plan area times the height of its own vertical: 12 ×
// 1/2 / 6 × 2 = 2 for the second. The tetrahedron gives 24 × 1/6 / 4 = 1 times the height, and its
// fourth point shares the height 1 of the first.
TEST(LayeredVectors, LumpedMassTakesTheHeightOfEachVertical) {
  EXPECT_TRUE(
      same_terms(element_vector("MASBAS2", prism, {.xmul = 12}, sample_mesh(prism, unit_shape)), {1, 2, 3, 1, 2, 3}));
  EXPECT_TRUE(
      same_terms(element_vector("MASBAS2", cut_tetrahedron, {.xmul = 24}, sample_mesh(cut_tetrahedron, unit_shape)),
                 {1, 2, 3, 1}));
}

TEST(LayeredVectors, ASideFaceSumsToItsArea) {
  FeMesh mesh = sample_mesh(lateral_quadrilateral, {1, 0, 0, 1, {0, 0, 0, 2, 3, 1}});
  // The face over the first edge has the length 1 and the heights 2 and 3, so its area is 2.5.
  EXPECT_NEAR(sum(element_vector("MASBAS", lateral_quadrilateral, {}, mesh, 0)), 2.5, 1e-14);
  // A segment without a neighbouring element must yield 0 although the velocity there is not 0;
  // the field inside could not be read.
  mesh.boundary.nelbor[0] = no_element;
  const Vector u = sample_field("U", prism, mesh);
  EXPECT_TRUE(vanishes(element_vector("FLUBOR", lateral_quadrilateral, {.u = u, .v = u}, mesh, 0)));
}

TEST(LayeredVectors, WeakDivergenceOfAUniformFlow) {
  const FeMesh mesh = sample_mesh(prism, unit_shape);
  const Vector one = uniform_field(1, prism, mesh), zero = uniform_field(0, prism, mesh);
  const FormulaInputs east{.xmul = 12, .u = one, .v = zero, .w = zero};
  // The upper plane rises by 1 along x, which adds 1 to each lower point and takes 1 from each
  // upper one compared with HOR below. Each set still sums to 0, as the basis functions add up to
  // a constant.
  EXPECT_TRUE(same_terms(element_vector("VGRADP       TOT", prism, east, mesh), {-5, 7, 1, -7, 5, -1}, 1e-13));
  // Volume 1, halved between the planes, times 12 gives 6, times the slopes −1, 1 and 0 of the
  // basis functions along the layer.
  EXPECT_TRUE(same_terms(element_vector("VGRADP       HOR", prism, east, mesh), {-6, 6, 0, -6, 6, 0}, 1e-13));

  // Two columns for each triangle, one for each horizontal direction. The expected values fit a
  // flux of 1 + 2 along x and 1 + 3 along y: 3 and 4 at the second and third point, and −7 at the
  // first.
  Vector h = zero_vector("H", per_triangle, mesh.disc_table, 2);
  h(sample_element, 0) = 2;
  h(sample_element, 1) = 3;
  EXPECT_TRUE(
      same_terms(element_vector("VGRADP 2     HOR", prism, {.xmul = 2, .f = one, .h = h, .u = one, .v = one}, mesh),
                 {-7, 3, 4, -7, 3, 4}));

  // The corner tetrahedron has the heights 1, 2, 3, 1, and the volume 1/6 in layer coordinates.
  const FeMesh cut = sample_mesh(cut_tetrahedron, unit_shape);
  const Vector u = uniform_field(1, cut_tetrahedron, cut), v = uniform_field(2, cut_tetrahedron, cut);
  // The mean height 7/4 times 1/6 times 24 is 7, and the velocity (1, 2) along the slopes of the
  // basis functions gives −3, 1, 2 and 0.
  EXPECT_TRUE(same_terms(element_vector("VGRADP       HOR", cut_tetrahedron, {.xmul = 24, .u = u, .v = v}, cut),
                         {-21, 7, 14, 0}));
}

TEST(LayeredVectors, AdvectionThroughALayerGoesToItsLowerPoints) {
  const FeMesh mesh = sample_mesh(prism);
  const Vector f = sample_field("F", prism, mesh), u = sample_field("U", prism, mesh),
               v = sample_field("V", prism, mesh);
  mesh.work.w = allvec("W", mesh.nelem, 6);
  // Any entry that the formula leaves unwritten would carry NaN into the result, so the zeros of
  // the upper points have to be stored explicitly.
  mesh.work.w.fill(std::nan(""));
  Vector result = allvec("R", prism, mesh.disc_table);
  vector(result, '=', "VGRADF2", prism, {.f = f, .u = u, .v = v}, mesh);
  for (int point = 4; point < 8; ++point) EXPECT_EQ(result[point], 0);

  const Values whole = integrate_vector(mesh, prism, sample_element, [&](const QuadraturePoint& at, Sample phi) {
    // Dividing by the height takes it out of the volume element, which leaves an integral in layer
    // coordinates.
    return (at.field(u) * at.field(f).layer_dx + at.field(v) * at.field(f).layer_dy) * phi / at.height;
  });
  // What a full integral gives to an upper point is added to the point below it.
  EXPECT_TRUE(same_terms(element_vector("VGRADF2", prism, {.f = f, .u = u, .v = v}, mesh),
                         {whole[0] + whole[3], whole[1] + whole[4], whole[2] + whole[5], 0, 0, 0}));
}

// Each vertical works alone: the height cancels between the derivative and the volume, so 12 ×
// 1/12 times the difference top minus bottom remains, as in 7 − 2 = 5.
TEST(LayeredVectors, VerticalGradientIsLumped) {
  const FeMesh mesh = sample_mesh(prism, unit_shape);
  const Vector f = field_with({1, 2, 3, 2, 7, 1}, prism, mesh);
  EXPECT_TRUE(same_terms(element_vector("GRADF          Z", prism, {.xmul = 12, .f = f}, mesh), {1, 5, -2, 1, 5, -2}));
}

TEST(LayeredVectors, GradientOptionsClearElements) {
  struct Row {
    const char* formula;
    Discretisation elm;
    std::array<double, 6> z, f;
    bool cleared;
  };
  const std::array<double, 6> flat{0, 0, 0, 1, 1, 1}, apart{0, 2, 0, 1, 3, 1}, touching{0, 1, 0, 1, 3, 1};
  const Row rows[] = {
      {"GRADF 2        X", prism, {0, 0, 0, 1, 1, 0.0005}, apart, true},
      {"GRADF 2        X", prism, {0, 0, 0, 1, 1, 0.001}, apart, false},
      {"GRADF2         Z", prism, apart, apart, true},
      {"GRADF2         Z", prism, touching, apart, false},
      {"GRADF3         X", prism, flat, touching, true},
      {"GRADF3         X", prism, flat, apart, false},
      {"GRADF3         Z", prism, flat, touching, false},
      {"GRADF4         X", prism, {0, 0.5, 0, 1, 1.5, 1}, {0, 0.1, 0, 1, 1.5, 1}, true},
      {"GRADF4         X", prism, {0, 0.5, 0, 1, 1.5, 1}, {0, 0.1, 0, 1, 0.9, 1}, false},
      {"GRADF 2        X", tetrahedron, {0, 0, 0, 6e-7, 1, 1}, apart, true},
      {"GRADF 2        X", tetrahedron, {0, 0, 0, 6e-5, 1, 1}, apart, false},
  };
  for (const auto& [formula, elm, z, values, cleared] : rows) {
    const FeMesh mesh = sample_mesh(elm, {1, 0, 0, 1, z});
    Vector f = uniform_field(0, elm, mesh);
    // Just the points of the sample element get values. A tetrahedron uses the first four of the
    // six, both for F and for the check.
    for (int k = 0; k < local_point_count(elm); ++k) f[mesh.ikle(sample_element, k)] = values[k];
    // Rows that are not cleared need a field with a gradient along the tested axis, or they would
    // vanish anyway.
    EXPECT_EQ(vanishes(element_vector(formula, elm, {.f = f}, mesh)), cleared) << formula;
  }
}

TEST(LayeredVectors, Diffusion) {
  FeMesh mesh = sample_mesh(prism, {3.5, 0.7, -0.7, 2.6, {0, 0, 0, 2, 2, 2}});
  const Vector one = uniform_field(1, prism, mesh), zero = uniform_field(0, prism, mesh);
  const Vector step = field_with({0, 0, 0, 1, 1, 1}, prism, mesh),
               x = field_with({0, 3.5, -0.7, 0, 3.5, -0.7}, prism, mesh);
  // A third of the area for each vertical, divided by the height 2 over which the field rises by
  // 1.
  const double j = mesh.surfac[sample_element] / 3 / 2;
  EXPECT_TRUE(
      same_terms(element_vector("VECDIF *     VER", prism, {1, zero, zero, one, step}, mesh), {-j, -j, -j, j, j, j}));
  // F and G are the diffusivities in the plane. The field is x itself, so each point gets the area
  // times the x slope of its basis function, for the first (0.7 − 2.6) / 2 = −0.95. Height 2
  // halved between the planes keeps it, and XMUL doubles it to −1.9.
  EXPECT_TRUE(same_terms(element_vector("VECDIF *     HOR", prism, {2, one, one, zero, x}, mesh),
                         {-1.9, 2.6, -0.7, -1.9, 2.6, -0.7}));

  // Planes of slope 2 along x couple the two triangles: with XMUL = 6 the slope terms are (2, −2, 0), and
  // each edge has the stiffness 4.
  mesh = sample_mesh(prism, {1, 0, 0, 1, {0, 2, 0, 1, 3, 1}});
  const FormulaInputs sloping{6, one, one, zero, step};
  EXPECT_TRUE(same_terms(element_vector("VECDIF *     HOR", prism, sloping, mesh), {3, -3, 0, 3, -3, 0}));
  // The vertical diffusivity is 0, so all of this comes from the diffusivity along x through the
  // squared slope, 2 × 2 = 4. The variant with 2 in the next check leaves that part out and gives
  // 0.
  EXPECT_TRUE(same_terms(element_vector("VECDIF *     VER", prism, sloping, mesh), {-4, -4, -4, 4, 4, 4}));
  EXPECT_TRUE(vanishes(element_vector("VECDIF2*     VER", prism, sloping, mesh)));
}

}  // namespace
}  // namespace quirval::test
