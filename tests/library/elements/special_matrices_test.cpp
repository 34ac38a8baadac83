/*
 * Checks element matrices against references found in other ways: quadrature of the integrand,
 * fixed values on simple elements, and a full account of the limited transfers on a prism.
 * Matrices are compared as flat lists, row by row. In the distributive tests the term (i, j) is
 * the flow from point j to point i; `expect_conservation` checks the balance of each point, while
 * `prism_transfers` recomputes each term.
 */
#include <cmath>

#include "element_samples.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using At = const QuadraturePoint&;

const SampleShape unit_triangle{1, 0, 0, 1};

TEST(Supg, IsTheIntegral) {
  // Each pair holds the element of the matrix, then that of the velocity. The first one names
  // `std::pair` so that the type of the list can be deduced.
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
  // The mean velocity is (2, 0), the area 1/2 and the gradients (-1, -1), (1, 0) and (0, 1), so
  // the first row is -3 · (-1, 1, 0) = (3, -3, 0). The shorter lists below hold leading rows: two
  // for the linear matrix, one for the others.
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
  // The last four characters of a term tell the derivative taken of f, f, psi and phi, in that
  // order, with 0 for none: 0X0Y is f · f.dx · psi · phi.dy.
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
      // The storage is general even where the integrand is symmetric in phi and psi, as for 00XX.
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
  // M sin θ is the velocity along the direction and M cos θ the one across it: 4.8 and 1.4 at the
  // first point, -6.6 and 11.2 at the second. The arcsine implies a cosine that is not negative,
  // so the values are chosen with both across parts positive.
  const double m1 = 5, m2 = 13, theta1 = std::asin((0.6 * 4 + 0.8 * 3) / m1), theta2 = std::asin((3 - 0.8 * 12) / m2);
  const double first = m1 * m1 * std::sin(2 * theta1), second = m2 * m2 * std::sin(2 * theta2);
  const double mixed = 2 * m1 * m2 * std::sin(theta1 + theta2);
  // Over a unit segment, 24 times the integral of φ0 · along · across is 3 · first + mixed +
  // second, here 40.32 + 89.04 - 147.84 = -18.48. For the other point the two ends swap roles.
  const double p = second + mixed + 3 * first, q = 3 * second + mixed + first;
  EXPECT_TRUE(same_terms(shear_terms({0.6, 0.8}, {4, 5}, {3, -12}), {p, -p, q, -q}));
}

TEST(Shear, VanishesAtRestAndAlongTheDirection) {
  // The second point is nearly at rest, and the whole segment must give zero, although the
  // trigonometric form would leave about 3 · 24 = 72 from the velocity (4, 3) at the first.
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
      // What enters i less what leaves it; the diagonal cancels.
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
    // Makes the inflows of each face sum to zero, so that the six expected inflows do too once the
    // vertical fluxes are added.
    for (const int last : {2, 5}) h(e, last) = -h(e, last - 1) - h(e, last - 2);
    std::vector<double> inflow(6);
    for (int k = 0; k < 3; ++k) {
      double& speed = w[mesh.ikle(e, k)];
      // The three lowest bits of the trial number set the directions, so eight trials in a row
      // cover each combination of rising and sinking edges.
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

  // With an area of 3 the vertical flux is 1 · 3 / 3 · 2 = 2. Of the 3 that leave point 2, one
  // ends at point 1, one at point 4 and one at point 6. Each is a direct flow from point 2, so the
  // vertical edge itself keeps no term.
  const ElementMatrices a("MAMURD       PSI", prism, prism, {.xmul = 2, .h = h, .w = w}, mesh);
  std::vector<double> expected(36);
  expected[0 * 6 + 1] = expected[3 * 6 + 1] = expected[5 * 6 + 1] = 1;
  EXPECT_TRUE(same_terms(a.of(), expected));
  EXPECT_FALSE(a.kinds.lego);
  EXPECT_TRUE(a.t.empty());
}

/// The terms of one prism, row by row, by the scheme's limited transfers written out one after the other: `phi` the
/// net inflows of the six points, `w` the vertical velocities at the three feet, `s` a third of the area times XMUL.
std::vector<double> prism_transfers(std::array<double, 6> phi, std::array<double, 3> w, double s) {
  std::vector<double> a(36);
  const auto A = [&](int i, int j) -> double& { return a[i * 6 + j]; };
  // The horizontal flow from i to j, at most what i gives up and what j takes in: 1 for phi of -3
  // and 1. The indices run the other way from A(i, j), which is the flow from j to i.
  const auto m = [&](int i, int j) { return std::max(0.0, std::min(-phi[i], phi[j])); };
  const auto next = [](int k) { return k < 3 ? (k + 1) % 3 : 3 + (k - 2) % 3; };
  const auto vert = [](int k) { return k < 3 ? k + 3 : k - 3; };
  constexpr int first[8] = {3, 3, 4, 2, 5, 1, 0, 0};
  constexpr double eps = 1e-10;
  using std::max, std::min;

  // One bit for each rising edge. If one edge runs against the other two, p1 is the point its flow
  // reaches: with only the first two rising, c = 3 and the flow of the third sinks to p1 = 2. If
  // no edge rises or all do, p1 is where the flow starts, 3 or 0.
  const int c = (w[0] > 0) + 2 * (w[1] > 0) + 4 * (w[2] > 0);
  const int p1 = first[c], p2 = next(p1), p3 = next(p2), q1 = vert(p1), q2 = next(q1), q3 = next(q2);
  const double z1 = std::abs(w[min(p1, q1)]) * s;
  const bool mixed = c >= 1 && c <= 6;
  // B flows from q1 to p1 and `sigma` from p1 to q1, and at least one of them is zero. C2 and C3
  // flow from p2 to q2 and from p3 to q3.
  double B = mixed ? z1 : 0, sigma = mixed ? 0 : z1;
  double C2 = std::abs(w[min(p2, q2)]) * s, C3 = std::abs(w[min(p3, q3)]) * s;

  double G = m(q2, q1), K = m(p1, p2), L = min(C2, max(G, K));
  double O = m(q3, q1), R = m(p1, p3), P = min(C3, max(O, R));
  if (const double x = min(B, L + P); x > eps) {
    // Opposite vertical flows cancel first, with L and P scaled to sum to x. The changes in phi
    // keep each point's balance: p2 loses L of its inflow, but L less leaves it along its edge.
    // The horizontal flows must then be taken again from the new phi.
    const double rho = x / (L + P);
    P *= rho;
    L *= rho;
    phi[p3] -= P, phi[p2] -= L, phi[q3] += P, phi[q2] += L, phi[q1] -= x, phi[p1] += x;
    B -= x, C3 -= P, C2 -= L;
    K = m(p1, p2), G = m(q2, q1), R = m(p1, p3), O = m(q3, q1);
  }

  double X = m(q3, q2), Y = m(q2, q3), Va = m(p2, p1), Wa = m(p3, p1), Xu = m(q1, q3), Yu = m(q1, q2);
  // Paths through the edge from q1 to p1 are replaced by direct flows. U1 goes on from p1 to p2
  // and p3, and N1 reaches q1 from q2 and q3. A path with only one of these parts starts at q1 or
  // ends at p1.
  const double U1 = K + R, V1 = min(B, U1), N1 = G + O;
  double f1 = 0, f2 = 0, g1 = 0, g2 = 0;
  if (V1 > eps) {
    f1 = K / U1, f2 = R / U1;
    A(p2, q1) = max(0.0, V1 - N1) * f1, A(p3, q1) = max(0.0, V1 - N1) * f2;
    K -= V1 * f1, R -= V1 * f2;
  }
  const double y = min(B, N1);
  if (y > eps) {
    g1 = G / N1, g2 = O / N1;
    A(p1, q2) = max(0.0, y - U1) * g1, A(p1, q3) = max(0.0, y - U1) * g2;
    G -= y * g1, O -= y * g2;
  }
  if (const double z = min(V1, y); z > 0) {
    g1 *= z, g2 *= z;
    // Moves as much as it can onto the vertical pairs without changing what any point sends or
    // receives. With z = 1 and four shares of 0.5, t is 0.25: the pairs get 0.5 each and the
    // diagonals of the faces nothing.
    const double t = min(f2 * g1, f1 * g2);
    A(p2, q2) = f1 * g1 + t, A(p3, q3) = f2 * g2 + t, A(p3, q2) = f2 * g1 - t, A(p2, q3) = f1 * g2 - t;
  }
  B -= max(N1, U1);
  A(p1, q1) = max(0.0, B);

  // The same for the flow from p1 to q1, fed by p2 and p3 and going on to q2 and q3. In the mixed
  // case `sigma` is zero, and the horizontal flows are entered whole.
  const double s1 = Va + Wa, s2 = Yu + Xu, x1 = min(sigma, s1), x2 = min(sigma, s2);
  double lambda = 0, delta = 0, eta = 0, gamma = 0, alpha = 0, beta = 0;
  if (x1 > eps) {
    lambda = max(0.0, x1 - s2), f2 = Wa / s1, f1 = Va / s1;
    Va -= x1 * f1, Wa -= x1 * f2, delta = lambda * f1, lambda *= f2;
  }
  A(p1, p2) = Va, A(p1, p3) = Wa;
  if (x2 > eps) {
    eta = max(0.0, x2 - s1), g2 = Xu / s2, g1 = Yu / s2;
    Xu -= x2 * g2, Yu -= x2 * g1, gamma = eta * g1, eta *= g2;
  }
  A(q2, q1) = Yu, A(q3, q1) = Xu;
  if (const double x3 = min(x1, x2); x3 > 0) {
    f1 *= x3, f2 *= x3;
    const double t = min(g2 * f1, g1 * f2);
    // A path from p3 over the first edge to q3 has the same ends as the third edge and joins its
    // flow, and likewise for p2 and q2. An edge can be treated only once the earlier ones have
    // added to it, which fixes their order.
    alpha = g2 * f1 - t, beta = g1 * f2 - t, C3 += t + g2 * f2, C2 += t + g1 * f1;
  }

  // Second edge: a1 arrives at p2 and k1 leaves q2.
  const double h1 = m(p3, p2), a1 = K + h1, j1 = min(C2, a1), k1 = G + Y, l1 = min(C2, k1);
  sigma -= max(s1, s2);
  double kappa = max(0.0, sigma), r1 = 0, r2 = f2, g3 = 0;
  if (j1 > eps) {
    r1 = K / a1, r2 = h1 / a1;
    const double y1 = max(0.0, j1 - k1);
    A(p2, p1) = K - j1 * r1, A(p2, p3) = h1 - j1 * r2, beta += y1 * r2, gamma += y1 * r1;
  } else {
    A(p2, p1) = K, A(p2, p3) = h1;
  }
  if (l1 > eps) {
    const double y2 = max(0.0, l1 - a1);
    g2 = Y / k1, g3 = G / k1, alpha += y2 * g2, G -= l1 * g3, Y -= l1 * g2, delta += y2 * g3;
  }
  A(q1, q2) = G, A(q3, q2) = Y;
  if (const double j2 = min(j1, l1); j2 > 0) {
    r1 *= j2, r2 *= j2;
    const double t = min(g2 * r1, g3 * r2);
    kappa += t + g3 * r1, eta += g2 * r1 - t, lambda += g3 * r2 - t, C3 += g2 * r2 + t;
  }

  // Third edge, the last: s3 arrives at p3 and s4 leaves q3. No later edge needs the sums, so its
  // paths are added to the terms themselves.
  const double h2 = m(p2, p3), s3 = R + h2, o1 = min(C3, s3), s4 = O + X, o2 = min(C3, s4);
  A(p3, p1) = R, A(p3, p2) = h2, A(q1, q3) = O, A(q2, q3) = X;
  if (o1 > eps) r1 = R / s3, f1 = h2 / s3, A(p3, p1) -= o1 * r1, A(p3, p2) -= o1 * f1;
  if (o2 > eps) g1 = X / s4, g3 = O / s4, A(q1, q3) -= o2 * g3, A(q2, q3) -= o2 * g1;
  const double b = min(o1, o2), Cr = max(0.0, C2 - max(a1, k1));
  A(q1, p1) = kappa, A(q2, p1) = gamma, A(q1, p2) = delta, A(q2, p2) = Cr;
  if (b > 0) {
    const double u1 = r1 * b, u2 = f1 * b, t = min(g1 * u1, g3 * u2);
    A(q1, p1) += t + g3 * u1, A(q2, p1) += g1 * u1 - t, A(q1, p2) += g3 * u2 - t, A(q2, p2) += t + g1 * u2;
  }
  A(q3, p1) = eta, A(q3, p2) = alpha, A(q1, p3) = lambda, A(q2, p3) = beta;
  if (o1 > eps) A(q3, p1) += max(0.0, o1 - s4) * R / s3, A(q3, p2) += max(0.0, o1 - s4) * h2 / s3;
  if (o2 > eps) A(q1, p3) += max(0.0, o2 - s3) * O / s4, A(q2, p3) += max(0.0, o2 - s3) * X / s4;
  C3 -= max(s3, s4);
  A(q3, p3) = max(0.0, C3);

  // The diagonal brings each row sum to zero.
  for (int k = 0; k < 6; ++k)
    for (int j = 0; j < 6; ++j)
      if (j != k) A(k, k) -= A(k, j);
  return a;
}

TEST(Distributive, MakesTheLimitedTransfersOfTheSchemeOnPrisms) {
  const FeMesh mesh = sample_mesh(prism);
  const int e = sample_element;
  const double xmul = 1.3;
  for (int trial = 0; trial < 400; ++trial) {
    Vector h = sample_field("H" + std::to_string(trial), per_prism, mesh, 6);
    Vector w = sample_field("W" + std::to_string(trial), prism, mesh);
    // Odd trials balance each face; even ones compare the transfers without that condition.
    if (trial % 2)
      for (const int last : {2, 5}) h(e, last) = -h(e, last - 1) - h(e, last - 2);
    std::array<double, 6> phi{};
    std::array<double, 3> feet{};
    for (int k = 0; k < 6; ++k) phi[k] = h(e, k);
    for (int k = 0; k < 3; ++k) {
      double& speed = w[mesh.ikle(e, k)];
      // Bit 0 already chooses the balance, so the directions use bits 1 to 3. One trial in 16 has
      // no vertical flow at all.
      speed = trial % 16 == 15 ? 0 : (trial >> (k + 1) & 1 ? 1 : -1) * std::abs(speed);
      feet[k] = speed;
    }
    const ElementMatrices a("MAMURD", prism, prism, {.xmul = xmul, .h = h, .w = w}, mesh);
    // XMUL enters through the vertical flux alone; `phi` is passed unscaled.
    EXPECT_TRUE(same_terms(a.of(e), prism_transfers(phi, feet, mesh.surfac[e] * xmul / 3))) << trial;
  }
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
    // Two elements make a set, one for each triangle of the base: element 3 is in set 1, with foot
    // 3 and top 2, over triangle 1. Here XMUL scales the inflows as well as the flux.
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
  // Such small flows pass through point 3, which takes s from each of points 1 and 2 and hands 2s
  // to point 0. The net inflow of each point is the same as by the direct way.
  EXPECT_TRUE(same_terms(terms(s), {-2 * s, 0, 0, 2 * s, 0, 0, 0, 0, 0, 0, 0, 0, 0, s, s, -2 * s}));
}

}  // namespace
}  // namespace quirval::test
