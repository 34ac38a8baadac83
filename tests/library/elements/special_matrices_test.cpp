#include <cmath>

#include "element_samples.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using At = const QuadraturePoint&;

const SampleShape unit_triangle{1, 0, 0, 1};

TEST(Supg, IsTheIntegral) {
  for (const auto& [elm, velocity] : {std::pair{linear, linear},
                                      {linear, quasi_bubble},
                                      {quasi_bubble, linear},
                                      {quasi_bubble, quasi_bubble},
                                      {quadratic, linear},
                                      {quadratic, quadratic}}) {
    const FeMesh mesh = sample_mesh(elm);
    const Vector f = sample_field("F", per_triangle, mesh), g = sample_field("G", per_triangle, mesh);
    const Vector u = sample_field("U", velocity, mesh), v = sample_field("V", velocity, mesh);
    EXPECT_TRUE(matrix_is_integral(
        "MASUPG", elm, elm, {.xmul = -1.7, .f = f, .g = g, .u = u, .v = v}, mesh, [&](At at, Sample phi, Sample psi) {
          return (at.field(f) * phi.dx + at.field(g) * phi.dy) * (at.field(u) * psi.dx + at.field(v) * psi.dy);
        }));
  }
}

TEST(Supg, GivesTheWorkedValues) {
  const auto terms = [](Discretisation elm, Discretisation velocity) {
    const FeMesh mesh = sample_mesh(elm, unit_triangle);
    const Vector f = uniform_field(1, per_triangle, mesh), g = uniform_field(2, per_triangle, mesh);
    const Vector u = velocity == linear         ? field_with({1, 2, 3}, velocity, mesh)
                     : velocity == quasi_bubble ? field_with({1, 2, 3, 4}, velocity, mesh)
                                                : field_with({1, 2, 3, 4, 5, 6}, velocity, mesh);
    const Vector v = velocity == linear         ? field_with({0, 1, -1}, velocity, mesh)
                     : velocity == quasi_bubble ? field_with({0, 1, -1, 2}, velocity, mesh)
                                                : field_with({0, 1, -1, 2, 0, 1}, velocity, mesh);
    return ElementMatrices("MASUPG", elm, elm, {.f = f, .g = g, .u = u, .v = v}, mesh).of();
  };
  EXPECT_TRUE(same_terms(terms(linear, linear), {3, -3, 0, -1, 1, 0, -2, 2, 0}, 1e-14));
  EXPECT_TRUE(same_terms(terms(linear, quasi_bubble), {5, -4, -1, -5. / 3, 4. / 3, 1. / 3}, 1e-14));
  EXPECT_TRUE(same_terms(terms(quasi_bubble, linear), {79. / 18, -10. / 9, 14. / 9, -29. / 6}, 1e-14));
  EXPECT_TRUE(same_terms(terms(quasi_bubble, quasi_bubble), {133. / 18, -10. / 9, 14. / 9, -47. / 6}, 1e-14));
  EXPECT_TRUE(same_terms(terms(quadratic, linear), {2.4, 0.9, -0.1, -3.4, 0.6, -0.4}, 1e-14));
  EXPECT_TRUE(same_terms(terms(quadratic, quadratic), {116. / 15, 31. / 15, 0.2, -7.8, -11. / 15, -22. / 15}, 1e-14));
}

TEST(Boussinesq, EveryTermIsItsIntegral) {
  struct Case {
    const char* formula;
    double (*integrand)(Sample f, Sample phi, Sample psi);
  };
  using S = Sample;
  const Case cases[] = {
      {"FFBT        0XX0", [](S f, S phi, S psi) { return phi * f * f.dx * psi.dx; }},
      {"FFBT        0YY0", [](S f, S phi, S psi) { return phi * f * f.dy * psi.dy; }},
      {"FFBT        XX00", [](S f, S phi, S psi) { return f.dx * f.dx * phi * psi; }},
      {"FFBT        0X0Y", [](S f, S phi, S psi) { return psi * f * f.dx * phi.dy; }},
      {"FFBT        XY00", [](S f, S phi, S psi) { return f.dx * f.dy * phi * psi; }},
      {"FFBT        YY00", [](S f, S phi, S psi) { return f.dy * f.dy * phi * psi; }},
      {"FFBT        0Y0X", [](S f, S phi, S psi) { return psi * f * f.dy * phi.dx; }},
      {"FFBT   00XX+00YY", [](S f, S phi, S psi) { return f * f * (phi.dx * psi.dx + phi.dy * psi.dy); }},
      {"FFBT        00XX", [](S f, S phi, S psi) { return f * f * phi.dx * psi.dx; }},
      {"FFBT        00YY", [](S f, S phi, S psi) { return f * f * phi.dy * psi.dy; }},
      {"FFBT        00XY", [](S f, S phi, S psi) { return f * f * phi.dy * psi.dx; }},
  };
  const FeMesh mesh = sample_mesh(quasi_bubble);
  const Vector f = sample_field("F", linear, mesh);
  for (const Case& c : cases)
    for (const auto elm : {linear, quasi_bubble}) {
      EXPECT_TRUE(matrix_is_integral(c.formula, elm, elm, {.xmul = 1.7, .f = f}, mesh,
                                     [&](At at, S phi, S psi) { return c.integrand(at.field(f), phi, psi); }));
      EXPECT_EQ(ElementMatrices(c.formula, elm, elm, {.f = f}, mesh).kinds.offdiag_kind, OffDiagonalKind::general);
    }
}

TEST(Boussinesq, GivesTheWorkedValues) {
  const FeMesh mesh = sample_mesh(quasi_bubble, unit_triangle);
  const Vector f = field_with({1, 2, 4}, linear, mesh);
  EXPECT_TRUE(same_terms(ElementMatrices("FFBT        0XX0", quasi_bubble, quasi_bubble, {.f = f}, mesh).of(),
                         {-23. / 72, 19. / 216, -25. / 216, 25. / 72, -11. / 108, 7. / 18, 31. / 216, -31. / 72,
                          -17. / 54, 37. / 108, 1. / 72, -1. / 24, -3. / 8, 29. / 72, 1. / 72, -1. / 24},
                         1e-13));
}

/// Boundary segment 0 joins the first two points of the sample element.
std::vector<double> shear_terms(std::array<double, 2> direction, std::initializer_list<double> u_values,
                                std::initializer_list<double> v_values) {
  const FeMesh mesh = sample_mesh(boundary_linear);
  const Vector f = uniform_field(direction[0], per_boundary_segment, mesh);
  const Vector g = uniform_field(direction[1], per_boundary_segment, mesh);
  const Vector u = field_with(u_values, linear, mesh), v = field_with(v_values, linear, mesh);
  return ElementMatrices("MATFGUG", boundary_linear, boundary_linear, {.xmul = 24, .f = f, .g = g, .u = u, .v = v},
                         mesh)
      .of(0);
}

TEST(Shear, EqualsItsTrigonometricForm) {
  const double m1 = 5, m2 = 13, theta1 = std::asin((0.6 * 4 + 0.8 * 3) / m1), theta2 = std::asin((3 - 0.8 * 12) / m2);
  const double first = m1 * m1 * std::sin(2 * theta1), second = m2 * m2 * std::sin(2 * theta2);
  const double mixed = 2 * m1 * m2 * std::sin(theta1 + theta2);
  const double p = second + mixed + 3 * first, q = 3 * second + mixed + first;
  EXPECT_TRUE(same_terms(shear_terms({0.6, 0.8}, {4, 5}, {3, -12}), {p, -p, q, -q}));
}

TEST(Shear, VanishesAtRestAndAlongTheDirection) {
  EXPECT_TRUE(same_terms(shear_terms({1, 0}, {4, 7e-6}, {3, 7e-6}), {0, 0, 0, 0}));
  for (const double term : shear_terms({std::sqrt(0.5), std::sqrt(0.5)}, {3, 3}, {3, 3})) EXPECT_NEAR(term, 0, 1e-6);
}

/// Σj (Aij − Aji) is the given inflow, rows sum to zero, and no flux is negative.
void expect_conservation(const ElementMatrices& matrices, int element, const std::vector<double>& inflow) {
  const int n = matrices.rows;
  const std::vector<double> a = matrices.of(element);
  for (int i = 0; i < n; ++i) {
    double net = 0, row = 0;
    for (int j = 0; j < n; ++j) {
      net += a[i * n + j] - a[j * n + i];
      row += a[i * n + j];
      EXPECT_TRUE(i == j || a[i * n + j] >= -1e-14);
    }
    EXPECT_NEAR(net, inflow[i], 1e-9);
    EXPECT_NEAR(row, 0, 1e-12);
  }
}

TEST(Distributive, ConservesOnPrismsWhateverTheVerticalFlow) {
  const FeMesh mesh = sample_mesh(prism);
  const int e = sample_element;
  for (int trial = 0; trial < 400; ++trial) {
    Vector h = sample_field("H" + std::to_string(trial), per_prism, mesh, 6);
    Vector w = sample_field("W" + std::to_string(trial), prism, mesh);
    for (const int last : {2, 5}) h(e, last) = -h(e, last - 1) - h(e, last - 2);
    std::vector<double> inflow(6);
    for (int k = 0; k < 3; ++k) {
      double& speed = w[mesh.ikle(e, k)];
      speed = (trial >> k & 1 ? 0.5 : -0.5) * std::abs(speed);
      inflow[k] = h(e, k) - speed * mesh.surfac[e] / 3;
      inflow[k + 3] = h(e, k + 3) + speed * mesh.surfac[e] / 3;
    }
    expect_conservation(ElementMatrices("MAMURD", prism, prism, {.h = h, .w = w}, mesh), e, inflow);
  }
}

/// 3 flows from point 2 to point 1, 2 rises from there to point 4, and 1 goes on to point 6.
TEST(Distributive, ShortcutsAPathThroughAVerticalEdge) {
  const FeMesh mesh = sample_mesh(prism, {3, 0, 0, 2});
  const Vector w = field_with({1}, prism, mesh);
  Vector h = zero_vector("H", per_prism, mesh.disc_table, 6);
  for (const auto& [k, value] : {std::pair{0, 3}, {1, -3}, {3, -1}, {5, 1}}) h(sample_element, k) = value;

  const ElementMatrices a("MAMURD       PSI", prism, prism, {.xmul = 2, .h = h, .w = w}, mesh);
  std::vector<double> expected(36);
  expected[0 * 6 + 1] = expected[3 * 6 + 1] = expected[5 * 6 + 1] = 1;
  EXPECT_TRUE(same_terms(a.of(), expected));
  EXPECT_FALSE(a.kinds.lego);
  EXPECT_TRUE(a.t.empty());
}

TEST(Distributive, ConservesOnTetrahedra) {
  const FeMesh mesh = sample_mesh(cut_tetrahedron), base = sample_mesh(linear);
  const double xmul = 1.7;
  const Vector w = sample_field("W", cut_tetrahedron, mesh);
  Vector h = sample_field("H", per_cut_tetrahedron, mesh, 4);
  for (int e = 0; e < mesh.nelem; ++e) h(e, 3) = -h(e, 0) - h(e, 1) - h(e, 2);
  const ElementMatrices a("MAMURD", cut_tetrahedron, cut_tetrahedron, {.xmul = xmul, .h = h, .w = w}, mesh);

  const std::pair<int, int> vertical_edges[] = {{0, 3}, {3, 2}, {1, 0}};  // foot and top, in each set of tetrahedra
  for (int e = 0; e < mesh.nelem; ++e) {
    std::vector<double> inflow{xmul * h(e, 0), xmul * h(e, 1), xmul * h(e, 2), xmul * h(e, 3)};
    const auto [foot, top] = vertical_edges[e / 2];
    const double flux = xmul * w[mesh.ikle(e, foot)] * base.surfac[e % 2] / 3;
    inflow[foot] -= flux;
    inflow[top] += flux;
    expect_conservation(a, e, inflow);
  }
}

TEST(Distributive, RoutesANegligibleFlowThroughTheLastPointOfATetrahedron) {
  const FeMesh mesh = sample_mesh(cut_tetrahedron);
  const Vector w = uniform_field(0, cut_tetrahedron, mesh);
  Vector h = zero_vector("H", per_cut_tetrahedron, mesh.disc_table, 4);
  for (const auto& [k, value] : {std::pair{0, 2}, {1, -1}, {2, -1}}) h(sample_element, k) = value;
  const auto terms = [&](double xmul) {
    return ElementMatrices("MAMURD", cut_tetrahedron, cut_tetrahedron, {.xmul = xmul, .h = h, .w = w}, mesh).of();
  };
  EXPECT_TRUE(same_terms(terms(1), {-2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const double s = 1e-11;
  EXPECT_TRUE(same_terms(terms(s), {-2 * s, 0, 0, 2 * s, 0, 0, 0, 0, 0, 0, 0, 0, 0, s, s, -2 * s}));
}

}  // namespace
}  // namespace quirval::test
