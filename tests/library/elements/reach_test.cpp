// The fluxes and gradients of an element that keep clear of the vertices its water does not reach.
#include "library/elements/core/reach.h"

#include <cmath>

#include "element_samples.h"
#include "library/elements/vectors/vector.h"

namespace quirval::test {
namespace {

using enum Discretisation;

/// 1 at every vertex of every element but those listed of the sample element.
Vector reach_without(std::initializer_list<int> out, const FeMesh& mesh) {
  Vector reach = zero_vector("REACH", per_triangle, mesh.disc_table, 3);
  reach.fill(1.0);
  for (const int k : out) reach(sample_element, k) = 0.0;
  return reach;
}

/// ∇φa · ∇φb on the sample element, times its determinant squared.
double gradients(int a, int b, const FeMesh& mesh) {
  const int e = sample_element;
  const double x2 = mesh.xel(e, 1), x3 = mesh.xel(e, 2), y2 = mesh.yel(e, 1), y3 = mesh.yel(e, 2);
  const double gx[] = {y2 - y3, y3, -y2}, gy[] = {x3 - x2, -x3, x2};
  return gx[a] * gx[b] + gy[a] * gy[b];
}

// A flux out of reach of vertex 2 gives it nothing, keeps the water, and loses only a flux along ∇φ2; out of reach of
// two vertices the element moves nothing. The other element keeps its flux.
TEST(Reach, AFluxLosesOnlyItsPartTowardAVertexOutOfReach) {
  const FeMesh mesh = sample_mesh(linear);
  const Vector h = sample_field("H", linear, mesh), u = sample_field("U", linear, mesh),
               v = sample_field("V", linear, mesh);
  Vector whole, cut, none;
  vectos("HUGRADP", linear, {.xmul = -1.0, .f = h, .u = u, .v = v}, mesh, whole);
  const Vector one_out = reach_without({2}, mesh), two_out = reach_without({0, 2}, mesh);
  vectos("HUGRADP", linear, {.xmul = -1.0, .f = h, .u = u, .v = v, .reach = one_out}, mesh, cut);
  vectos("HUGRADP", linear, {.xmul = -1.0, .f = h, .u = u, .v = v, .reach = two_out}, mesh, none);
  const int e = sample_element;
  ASSERT_GT(std::abs(whole(e, 2)), 1e-3);
  EXPECT_EQ(cut(e, 2), 0.0);
  EXPECT_NEAR(cut(e, 0) + cut(e, 1), 0.0, 1e-14);
  const double along = (whole(e, 0) - cut(e, 0)) / gradients(2, 0, mesh);
  EXPECT_NEAR((whole(e, 1) - cut(e, 1)) / gradients(2, 1, mesh), along, 1e-12 * std::abs(along));
  EXPECT_NEAR(whole(e, 2) / gradients(2, 2, mesh), along, 1e-12 * std::abs(along));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(none(e, k), 0.0);
    EXPECT_EQ(cut(1 - e, k), whole(1 - e, k));
  }
}

// The wave equation's operator stays symmetric and conservative, and takes nothing from the row of the vertex out of
// reach; the gradient of the increment sees nothing of that vertex's value.
TEST(Reach, TheWaveOperatorAndTheGradientLeaveTheVertexOutOfReachAlone) {
  const FeMesh mesh = sample_mesh(linear);
  const Vector u = sample_field("U", linear, mesh), v = sample_field("V", linear, mesh);
  const Vector reach = reach_without({1}, mesh);
  const ElementMatrices wave("MATDIFUV", linear, linear, {.u = u, .v = v, .reach = reach}, mesh);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(wave(1, j), 0.0, 1e-14);
    EXPECT_NEAR(wave(0, j) + wave(1, j) + wave(2, j), 0.0, 1e-13);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(wave(i, j), wave(j, i), 1e-14);
  }
  EXPECT_GT(std::abs(wave(0, 2)), 1e-3);
  for (const char* formula : {"MATGRA         X", "MATGRA         Y"}) {
    const ElementMatrices gradient(formula, linear, linear, {.xmul = 2.0, .reach = reach}, mesh);
    const ElementMatrices whole(formula, linear, linear, {.xmul = 2.0}, mesh);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(gradient(i, 1), 0.0, 1e-14) << formula;
      EXPECT_GT(std::abs(whole(i, 1)), 1e-3) << formula;
    }
  }
}

}  // namespace
}  // namespace quirval::test
