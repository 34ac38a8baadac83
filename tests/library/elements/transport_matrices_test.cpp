/*
 * Checks element matrices for gradients, advection and weighted mass, by numerical integration of
 * an integrand written out in the test and by terms worked out on a right triangle. A typical test
 * picks discretisations, builds a mesh for the highest code among them, samples fields on it, and
 * passes these as FormulaInputs with a formula name. In the integrands phi is the function of the
 * row and psi that of the column, so swapping them transposes the expected matrix. Other tests
 * check properties that need no table, such as signs, row sums, or agreement between two
 * discretisations.
 */
#include <cmath>
#include <optional>

#include "element_samples.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;
using At = const QuadraturePoint&;

// The corners are (0, 0), (1, 0) and (0, 1), so the area is 1/2 and the gradients of the linear
// functions are (-1, -1), (1, 0) and (0, 1). The worked terms below depend on these values.
const SampleShape unit_triangle{1, 0, 0, 1, {0, 0, 0, 1, 1, 1}};

struct Codes {
  Discretisation rows, cols, f = none, velocity = none;
};

// Takes the highest code in use, so that one mesh can carry all the fields: linear rows with a
// quasi_bubble velocity need the quasi_bubble mesh. This relies on the order of the enumerators,
// with none below the codes that are in use.
FeMesh mesh_for(const Codes& codes) { return sample_mesh(std::max({codes.rows, codes.cols, codes.f, codes.velocity})); }

/// A velocity of unrelated values.
struct Velocity {
  Velocity(Discretisation elm, const FeMesh& mesh)
      : u(sample_field("U", elm, mesh)), v(sample_field("V", elm, mesh)), w(sample_field("W", elm, mesh)) {}

  FormulaInputs inputs(double xmul) const { return {.xmul = xmul, .u = u, .v = v, .w = w}; }
  // The velocity dotted with the gradient of q. Given phi it yields the upwind weight of a row,
  // given psi the advected function of a column.
  double along(At at, Sample q) const { return at.field(u) * q.dx + at.field(v) * q.dy + at.field(w) * q.dz; }

  Vector u, v, w;
};

// Formula names carry their letter in the sixteenth position, so the name is padded with blanks to
// 15 characters first: MATGRA and X become "MATGRA", nine blanks, "X". A name longer than 15
// characters would be cut.
std::string with_letter(std::string name, char letter) {
  name.resize(15, ' ');
  return name + letter;
}

// The derivative falls on the column function, so these matrices are not symmetric. The integrand
// leaves out xmul, which travels in the inputs; its negative value also shows whether a sign is
// lost.
TEST(DerivativeMatrices, GradientIsTheIntegral) {
  for (const Codes codes : {Codes{linear, linear},
                            {linear, quasi_bubble},
                            {quasi_bubble, linear},
                            {quasi_bubble, quasi_bubble},
                            {quadratic, linear},
                            {quadratic, quadratic}})
    for (const int axis : {0, 1})
      EXPECT_TRUE(matrix_is_integral(with_letter("MATGRA", "XY"[axis]), codes.rows, codes.cols, {.xmul = -1.7},
                                     mesh_for(codes), [&](At, Sample phi, Sample psi) { return phi * psi.d(axis); }));
}

// Both formulas carry a minus sign and put the derivative on the row function. MATFGR
// differentiates phi alone, while MATGRF differentiates the product of f and phi, which adds the
// term phi * weight.d(axis). The two therefore coincide only where f is level.
TEST(DerivativeMatrices, WeightedGradientsAreTheIntegralOnTriangles) {
  const Codes table[] = {{linear, linear, linear},
                         {linear, linear, quasi_bubble},
                         {linear, quasi_bubble, linear},
                         {linear, quasi_bubble, quasi_bubble},
                         {linear, quadratic, linear},
                         {linear, quadratic, quadratic},
                         {quasi_bubble, linear, linear},
                         {quasi_bubble, linear, quasi_bubble},
                         {quasi_bubble, quasi_bubble, linear},
                         {quasi_bubble, quasi_bubble, quasi_bubble}};
  for (const Codes& codes : table)
    for (const int axis : {0, 1}) {
      const FeMesh mesh = mesh_for(codes);
      const Vector f = sample_field("F", codes.f, mesh);
      // With linear rows and columns, f is read through its three corner values even when it is
      // given as quasi_bubble, so the centre value has no influence. With f = {1, 2, 3, 40} the
      // terms are those of {1, 2, 3}. In the other pairs of the table f keeps its own
      // discretisation.
      const Discretisation read_as = codes.rows == linear && codes.cols == linear ? linear : codes.f;
      EXPECT_TRUE(matrix_is_integral(
          with_letter("MATFGR", "XY"[axis]), codes.rows, codes.cols, {.xmul = 1.7, .f = f}, mesh,
          [&](At at, Sample phi, Sample psi) { return -at.field_as(read_as, f) * psi * phi.d(axis); }));
      EXPECT_TRUE(matrix_is_integral(with_letter("MATGRF", "XY"[axis]), codes.rows, codes.cols, {.xmul = -1.7, .f = f},
                                     mesh, [&](At at, Sample phi, Sample psi) {
                                       const Sample weight = at.field_as(read_as, f);
                                       return -psi * (weight * phi.d(axis) + phi * weight.d(axis));
                                     }));
    }
}

// On solids the derivative is the vertical one whatever the letter: X on the tetrahedron is
// compared with phi.dz just as Z is on the prism. The sign also differs from the triangles, since
// the integrand has no minus here.
TEST(DerivativeMatrices, WeightedGradientIsVerticalOnSolids) {
  for (const auto& [elm, letter] : {std::pair{tetrahedron, 'X'}, {cut_tetrahedron, 'Z'}, {prism, 'Z'}}) {
    const FeMesh mesh = sample_mesh(elm);
    const Vector f = sample_field("F", elm, mesh);
    EXPECT_TRUE(matrix_is_integral(with_letter("MATFGR", letter), elm, elm, {.xmul = 1.7, .f = f}, mesh,
                                   [&](At at, Sample phi, Sample psi) { return at.field(f) * psi * phi.dz; }));
  }
}

// The row function enters through its derivative along the flow, and the result is scaled by one
// component of the gradient of f. Where f is piecewise linear, that component is constant on each
// piece and the matrix vanishes if f is level.
TEST(DerivativeMatrices, UpwindGradientIsTheIntegralAndIgnoresALevelField) {
  const Codes table[] = {{linear, linear, linear, linear},
                         {linear, quasi_bubble, linear, quasi_bubble},
                         {linear, quadratic, linear, quadratic},
                         {quasi_bubble, linear, quasi_bubble, linear},
                         {quasi_bubble, quasi_bubble, linear, quasi_bubble},
                         {quasi_bubble, quasi_bubble, quasi_bubble, quasi_bubble}};
  for (const Codes& codes : table)
    for (const auto& [elm, axis] : {std::pair{codes.velocity, 0}, {codes.velocity, 1}, {per_triangle, 1}}) {
      const FeMesh mesh = mesh_for(codes);
      const std::string formula = with_letter("MATUGH", "XY"[axis]);
      const Velocity flow(elm, mesh);
      const Vector f = sample_field("F", codes.f, mesh), level = uniform_field(1234.567, codes.f, mesh);
      EXPECT_TRUE(matrix_is_integral(
          formula, codes.rows, codes.cols, {.xmul = 1.7, .f = f, .u = flow.u, .v = flow.v}, mesh,
          [&, axis = axis](At at, Sample phi, Sample psi) { return psi * flow.along(at, phi) * at.field(f).d(axis); }));
      // The terms must be exactly zero, not merely small. That holds if the values of f are
      // subtracted from each other before anything multiplies them; products with 1234.567 that
      // cancel later could leave a rounding residue.
      const ElementMatrices flat(formula, codes.rows, codes.cols, {.f = level, .u = flow.u, .v = flow.v}, mesh);
      for (const double term : flat.of()) EXPECT_EQ(term, 0.0);
    }
}

// Row 3, column 0 of the first matrix shows the assembly over sub-triangles. On points 0, 1, 3 the
// slope of f along y is 8 and the term is 3 * 8 / 24 = 1; on points 2, 0, 3 the slope is 2 and the
// term is 3 * 2 / 8 = 0.75, together 1.75. Each column sums to zero, because the gradients of the
// row functions cancel.
TEST(DerivativeMatrices, UpwindGradientMatchesWorkedValues) {
  const FeMesh mesh = sample_mesh(quasi_bubble, unit_triangle);
  const Vector f = field_with({0, 1, 2, 3}, quasi_bubble, mesh);
  const auto terms = [&](Discretisation cols, const Vector& u, const Vector& v) {
    return ElementMatrices("MATUGH         Y", quasi_bubble, cols, {.f = f, .u = u, .v = v}, mesh).of();
  };
  EXPECT_TRUE(same_terms(
      terms(quasi_bubble, field_with({1, 2, 3, 4}, quasi_bubble, mesh), field_with({0, 1, 0, 2}, quasi_bubble, mesh)),
      {-19. / 9, -17. / 9, -2. / 3, -28. / 9, 5. / 9, -8. / 9, -1.5, -19. / 18, -7. / 36, -19. / 18, -1.25, -1.5, 1.75,
       23. / 6, 41. / 12, 17. / 3},
      1e-13));
  EXPECT_TRUE(same_terms(terms(linear, field_with({1, 2, 3}, linear, mesh), field_with({0, 1, 0}, linear, mesh)),
                         {-205. / 108, -11. / 6, -113. / 108, 19. / 54, -7. / 9, -73. / 54, -13. / 27, -19. / 18,
                          -67. / 54, 73. / 36, 11. / 3, 131. / 36},
                         1e-13));
}

/// Values at the local points of the sample element; one value alone stands for every point or element.
struct Given {
  Discretisation elm = none;
  std::vector<double> values{};

  // Returns nothing for a field that the request does not give. With several values the field
  // starts at zero, so points outside the sample element, and local points beyond the list, stay
  // zero. Such a list needs a discretisation by points, since k is looked up in ikle; a value per
  // triangle has to be given alone.
  std::optional<Vector> on(const FeMesh& mesh) const {
    if (elm == none) return std::nullopt;
    if (values.size() == 1) return uniform_field(values[0], elm, mesh);
    Vector field = uniform_field(0, elm, mesh);
    for (std::size_t k = 0; k < values.size(); ++k) field[mesh.ikle(sample_element, static_cast<int>(k))] = values[k];
    return field;
  }
};

/// Terms worked out by hand on the right triangle (0, 0), (1, 0), (0, 1), and on the solids that stand on it with
/// a height of 1, row by row.
struct WorkedTerms {
  struct Request {
    const char* formula;
    Discretisation rows, cols;
    double xmul;
    Given f{}, u{}, v{};  ///< v is zero in the discretisation of u, if it is not given
  } request;
  std::vector<double> terms;
};

// The factor xmul often clears the denominators. In the first row it is 6: a row function
// integrates to 1/6, and the x slopes of the columns are -1, 1, 0, which leaves -1, 1, 0. In
// MATGRF along Y with f = {1, 2, 3, 40}, the first term is 7/24 - 2/12 = 1/8, from the corner
// values alone. In MATFGR on the prism the first term is -39/360: the lower values of f contribute
// 8/180 and the upper ones 23/360.
const WorkedTerms worked_terms[] = {
    {{"MATGRA         X", linear, linear, 6}, {-1, 1, 0, -1, 1, 0, -1, 1, 0}},
    {{"MATGRA         Y", linear, linear, 6}, {-1, 0, 1, -1, 0, 1, -1, 0, 1}},
    {{"MATGRA         X", quasi_bubble, linear, 18}, {-2, 2, 0, -2, 2, 0, -2, 2, 0, -3, 3, 0}},
    {{"MATGRA         X", linear, quasi_bubble, 18}, {-4, 2, -1, 3, -2, 4, 1, -3, -3, 3, 0, 0}},
    {{"MATGRA         Y", linear, quasi_bubble, 18}, {-4, -1, 2, 3, -3, 0, 3, 0, -2, 1, 4, -3}},
    {{"MATGRA         X", quasi_bubble, quasi_bubble, 18}, {-3, 1, -1, 3, -1, 3, 1, -3, -2, 2, 0, 0, -3, 3, 0, 0}},
    {{"MATGRA         Y", quasi_bubble, quasi_bubble, 18}, {-3, -1, 1, 3, -2, 0, 2, 0, -1, 1, 3, -3, -3, 0, 3, 0}},
    {{"MATGRA         X", quadratic, linear, 6}, {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 0, -1, 1, 0, -1, 1, 0}},
    {{"MATGRA         X", quadratic, quadratic, 30}, {-2, -1, 0, 3, -1, 1,  1, 2, 0, -3, -1, 1,  1,  -1, 0, 0, 2, -2,
                                                      -3, 3,  0, 0, 4,  -4, 1, 3, 0, -4, 8,  -8, -3, -1, 0, 4, 8, -8}},
    {{"MATFGR         X", linear, linear, 1, {quasi_bubble, {1}}},
     {1. / 6, 1. / 6, 1. / 6, -1. / 6, -1. / 6, -1. / 6, 0, 0, 0}},
    {{"MATFGR         X", linear, linear, 1, {linear, {0, 1, 0}}},
     {1. / 24, 1. / 12, 1. / 24, -1. / 24, -1. / 12, -1. / 24, 0, 0, 0}},
    {{"MATFGR         X", linear, quasi_bubble, 1, {linear, {1}}},
     {1. / 9, 1. / 9, 1. / 9, 1. / 6, -1. / 9, -1. / 9, -1. / 9, -1. / 6, 0, 0, 0, 0}},
    {{"MATFGR         Y", linear, quadratic, 1, {quadratic, {1}}},
     {0, 0, 0, 1. / 6, 1. / 6, 1. / 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1. / 6, -1. / 6, -1. / 6}},
    {{"MATFGR         X", quasi_bubble, quasi_bubble, 1, {linear, {1}}},
     {1. / 6, 1. / 18, 1. / 9, 1. / 6, -1. / 18, -1. / 6, -1. / 9, -1. / 6, 1. / 18, -1. / 18, 0, 0, -1. / 6, 1. / 6, 0,
      0}},
    {{"MATFGR         Y", quasi_bubble, quasi_bubble, 1, {quasi_bubble, {1}}},
     {1. / 6, 1. / 9, 1. / 18, 1. / 6, 1. / 18, 0, -1. / 18, 0, -1. / 18, -1. / 9, -1. / 6, -1. / 6, -1. / 6, 0, 1. / 6,
      0}},
    {{"MATFGR         X", quasi_bubble, quasi_bubble, 1, {quasi_bubble, {0, 0, 0, 1}}},
     {1. / 24, 1. / 72, 1. / 36, 1. / 12, -1. / 72, -1. / 24, -1. / 36, -1. / 12, 1. / 72, -1. / 72, 0, 0, -1. / 24,
      1. / 24, 0, 0}},
    {{"MATFGR         X", quasi_bubble, quasi_bubble, 1, {linear, {0, 1, 0}}},
     {1. / 36, 7. / 216, 1. / 108, 1. / 24, -1. / 54, -7. / 72, -1. / 27, -5. / 72, 1. / 216, -7. / 216, -1. / 72,
      -1. / 72, -1. / 72, 7. / 72, 1. / 24, 1. / 24}},
    {{"MATFGR         X", quasi_bubble, linear, 1, {quasi_bubble, {1}}},
     {2. / 9, 1. / 9, 1. / 6, -1. / 9, -2. / 9, -1. / 6, 1. / 18, -1. / 18, 0, -1. / 6, 1. / 6, 0}},
    {{"MATFGR         X", quasi_bubble, linear, 1, {quasi_bubble, {0, 0, 0, 1}}},
     {5. / 72, 1. / 24, 1. / 18, -1. / 24, -5. / 72, -1. / 18, 1. / 72, -1. / 72, 0, -1. / 24, 1. / 24, 0}},
    {{"MATFGR         X", quasi_bubble, linear, 1, {linear, {0, 1, 0}}},
     {1. / 24, 5. / 108, 5. / 216, -1. / 24, -13. / 108, -13. / 216, 0, -1. / 27, -1. / 54, 0, 1. / 9, 1. / 18}},
    {{"MATFGR         Y", tetrahedron, tetrahedron, 120, {tetrahedron, {1, 2, 3, 4}}},
     {-11, -12, -13, -14, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12, 13, 14}},
    {{"MATFGR         Z", prism, prism, 360, {prism, {1, 2, 3, 4, 5, 6}}},
     {-39, -21, -22.5, -54, -28.5, -30, -21, -45, -24, -28.5, -60, -31.5, -22.5, -24, -51, -30, -31.5, -66,
      39,  21,  22.5,  54,  28.5,  30,  21,  45,  24,  28.5,  60,  31.5,  22.5,  24,  51,  30,  31.5,  66}},
    {{"MATGRF         X", linear, linear, 1, {linear, {1, 2, 3}}},
     {5. / 24, 7. / 24, 1. / 3, -1. / 3, -5. / 12, -5. / 12, -1. / 24, -1. / 24, -1. / 12}},
    {{"MATGRF         Y", linear, linear, 1, {quasi_bubble, {1, 2, 3, 40}}},
     {1. / 8, 1. / 4, 7. / 24, -1. / 12, -1. / 6, -1. / 12, -3. / 8, -5. / 12, -13. / 24}},
    {{"MATGRF         X", linear, quadratic, 1, {linear, {1, 2, 3}}},
     {-1. / 24, 1. / 120, 1. / 30, 7. / 30, 1. / 3, 4. / 15}},
    {{"MATGRF         X", quasi_bubble, linear, 1, {linear, {1, 2, 3}}},
     {23. / 72, 13. / 72, 1. / 3, -2. / 9, -19. / 36, -5. / 12, 5. / 72, -11. / 72, -1. / 12, -1. / 3, 1. / 3, 0}},
    {{"MATGRF         X", quasi_bubble, quasi_bubble, 1, {linear, {1, 2, 3}}},
     {2. / 9, 1. / 12, 17. / 72, 7. / 24, -7. / 72, -29. / 72, -7. / 24, -3. / 8, 1. / 12, -5. / 36, -5. / 72, -1. / 24,
      -23. / 72, 25. / 72, 1. / 72, -1. / 24}},
    {{"MATGRF         Y", quasi_bubble, linear, 1, {linear, {1, 2, 3}}},
     {17. / 72, 1. / 4, 13. / 72, 1. / 36, -1. / 6, -7. / 36, -19. / 72, -5. / 12, -47. / 72, -1. / 3, 0, 1. / 3}},
    {{"MATGRF         Y", quasi_bubble, quasi_bubble, 1, {linear, {1, 2, 3}}},
     {11. / 72, 1. / 6, 7. / 72, 1. / 4, 1. / 18, -5. / 36, -1. / 6, -1. / 12, -1. / 8, -5. / 18, -37. / 72, -5. / 12,
      -11. / 36, 1. / 36, 13. / 36, -1. / 12}},
    {{"MATGRF         X", quasi_bubble, linear, 1, {quasi_bubble, {1, 2, 3, 5}}},
     {17. / 72, 19. / 72, 1. / 3, -11. / 36, -4. / 9, -5. / 12, -1. / 72, -5. / 72, -1. / 12, -7. / 12, 7. / 12, 0}},
    {{"MATGRF         X", quasi_bubble, quasi_bubble, 1, {quasi_bubble, {1, 2, 3, 5}}},
     {7. / 72, 1. / 8, 7. / 36, 5. / 12, -5. / 36, -5. / 18, -1. / 4, -1. / 2, 0, -1. / 18, -5. / 72, -1. / 24,
      -41. / 72, 43. / 72, 1. / 72, -1. / 24}},
    {{"MATUGH         X", linear, linear, 1, {linear, {0, 1, 0}}, {per_triangle, {1}}},
     {-1. / 6, -1. / 6, -1. / 6, 1. / 6, 1. / 6, 1. / 6, 0, 0, 0}},
    {{"MATUGH         X", linear, linear, 1, {linear, {0, 1, 0}}, {linear, {1, 0, 0}}},
     {-1. / 12, -1. / 24, -1. / 24, 1. / 12, 1. / 24, 1. / 24, 0, 0, 0}},
    {{"MATUGH         Y", linear, linear, 1, {linear, {0, 0, 1}}, {linear, {0}}, {linear, {1, 0, 0}}},
     {-1. / 12, -1. / 24, -1. / 24, 0, 0, 0, 1. / 12, 1. / 24, 1. / 24}},
    {{"MATUGH         X", linear, quasi_bubble, 1, {linear, {0, 1, 0}}, {per_triangle, {1}}},
     {-1. / 9, -1. / 9, -1. / 9, -1. / 6, 1. / 9, 1. / 9, 1. / 9, 1. / 6, 0, 0, 0, 0}},
    {{"MATUGH         X", linear, quasi_bubble, 1, {linear, {0, 1, 0}}, {quasi_bubble, {0, 0, 0, 1}}},
     {-1. / 36, -1. / 36, -1. / 36, -1. / 12, 1. / 36, 1. / 36, 1. / 36, 1. / 12, 0, 0, 0, 0}},
    {{"MATUGH         X", linear, quadratic, 1, {linear, {0, 1, 0}}, {per_triangle, {1}}},
     {0, 0, 0, -1. / 6, -1. / 6, -1. / 6, 0, 0, 0, 1. / 6, 1. / 6, 1. / 6, 0, 0, 0, 0, 0, 0}},
    {{"MATUGH         X", linear, quadratic, 1, {linear, {0, 1, 0}}, {quadratic, {0, 0, 0, 1, 0, 0}}},
     {0, 0, 1. / 90, -4. / 45, -2. / 45, -2. / 45, 0, 0, -1. / 90, 4. / 45, 2. / 45, 2. / 45, 0, 0, 0, 0, 0, 0}},
    {{"MATUGH         Y", linear, quadratic, 1, {linear, {0, 0, 1}}, {quadratic, {0}}, {quadratic, {1, 0, 0, 0, 0, 0}}},
     {-1. / 60, 1. / 360, 1. / 360, 0, 1. / 90, 0, 0, 0, 0, 0, 0, 0, 1. / 60, -1. / 360, -1. / 360, 0, -1. / 90, 0}},
    {{"MATUGH         X", quasi_bubble, quasi_bubble, 1, {linear, {0, 1, 0}}, {per_triangle, {1}}},
     {-1. / 6, -1. / 18, -1. / 9, -1. / 6, 1. / 18, 1. / 6, 1. / 9, 1. / 6, -1. / 18, 1. / 18, 0, 0, 1. / 6, -1. / 6, 0,
      0}},
    {{"MATUGH         Y", quasi_bubble, quasi_bubble, 1, {linear, {0, 0, 1}}, {per_triangle, {0}}, {per_triangle, {1}}},
     {-1. / 6, -1. / 9, -1. / 18, -1. / 6, -1. / 18, 0, 1. / 18, 0, 1. / 18, 1. / 9, 1. / 6, 1. / 6, 1. / 6, 0, -1. / 6,
      0}},
    {{"MATUGH         X", quasi_bubble, quasi_bubble, 1, {quasi_bubble, {0, 0, 0, 1}}, {per_triangle, {1}}},
     {-1. / 3, 0, -1. / 3, -1. / 3, 0, -1. / 3, -1. / 3, -1. / 3, -1. / 6, -1. / 6, -1. / 3, -1. / 3, 0.5, 0.5, 1, 1}},
    {{"MATUGH         X", quasi_bubble, quasi_bubble, 1, {linear, {0, 1, 0}}, {quasi_bubble, {1, 0, 0, 0}}},
     {-1. / 12, -1. / 72, -1. / 36, -1. / 24, 1. / 36, 1. / 72, 0, 1. / 72, -1. / 36, 0, -1. / 72, -1. / 72, 1. / 12, 0,
      1. / 24, 1. / 24}},
    {{"MATUGH         X", quasi_bubble, linear, 1, {quasi_bubble, {0, 1, 2, 3}}, {per_triangle, {1}}},
     {-10. / 9, -1. / 3, -19. / 18, -1. / 9, -2. / 3, -13. / 18, -11. / 18, -1. / 2, -8. / 9, 11. / 6, 3. / 2, 8. / 3}},
};

TEST(DerivativeMatrices, MatchTermsWorkedByHand) {
  for (const auto& [worked, terms] : worked_terms) {
    // The code of v is left out of the maximum, which works because v, where a request gives it,
    // has the code of u. A request with a higher code for v would need it here as well.
    const FeMesh mesh = sample_mesh(std::max({worked.rows, worked.cols, worked.f.elm, worked.u.elm}), unit_triangle);
    // The order of the declarators matters, since v looks at u. If u is given without v, a zero
    // field of the same code stands in, as the formulas with a velocity take both components.
    // Without u, as in the MATGRA requests, v stays absent too.
    const std::optional<Vector> f = worked.f.on(mesh), u = worked.u.on(mesh),
                                v = worked.v.elm == none && u ? Given{worked.u.elm, {0}}.on(mesh) : worked.v.on(mesh);
    // Absent fields are passed as null pointers. The others are addresses inside the optionals
    // above, which live until the end of the loop pass.
    const FormulaInputs inputs{
        .xmul = worked.xmul, .f = f ? &*f : nullptr, .u = u ? &*u : nullptr, .v = v ? &*v : nullptr};
    EXPECT_TRUE(same_terms(ElementMatrices(worked.formula, worked.rows, worked.cols, inputs, mesh).of(), terms))
        << worked.formula << ' ' << code_of(worked.rows) << '/' << code_of(worked.cols);
  }
}

// A linear function equals the quasi_bubble function of its corner plus a third of that of the
// centre, because it is 1/3 at the centre. Folding a third of column 3 into each corner column
// must therefore give the linear matrix, provided both matrices treat the latitude in the same
// way.
TEST(DerivativeMatrices, UpwindGradientsAgreeOnASphere) {
  const FeMesh mesh =
      rectangle_mesh({.dx = 100, .dy = 100, .jitter = 0.1}, {.elm = quasi_bubble, .origin_latitude = 45});
  const Velocity flow(per_triangle, mesh);
  const Vector f = sample_field("F", linear, mesh);
  const FormulaInputs inputs{.f = f, .u = flow.u, .v = flow.v};
  const ElementMatrices plain("MATUGH         X", linear, linear, inputs, mesh);
  const ElementMatrices bubble("MATUGH         X", linear, quasi_bubble, inputs, mesh);
  std::vector<double> folded;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) folded.push_back(bubble(i, j) + bubble(i, 3) / 3);
  EXPECT_TRUE(same_terms(plain.of(), folded));
}

// MATVGR weights the derivative along the flow with phi and MAUGUG2 with the derivative of phi
// along the flow, which makes the latter symmetric. The pairs cover velocities in the
// discretisation of the element and in others, down to one value per element.
TEST(Advection, CentredAndStreamlineMatricesAreTheIntegral) {
  const std::pair<Discretisation, Discretisation> table[] = {{linear, per_triangle},
                                                             {linear, linear},
                                                             {linear, quasi_bubble},
                                                             {linear, quadratic},
                                                             {quasi_bubble, per_triangle},
                                                             {quasi_bubble, linear},
                                                             {quasi_bubble, quasi_bubble},
                                                             {quadratic, per_triangle},
                                                             {quadratic, linear},
                                                             {quadratic, quadratic},
                                                             {tetrahedron, tetrahedron},
                                                             {tetrahedron, per_tetrahedron},
                                                             {cut_tetrahedron, cut_tetrahedron},
                                                             {cut_tetrahedron, per_cut_tetrahedron}};
  for (const auto& [elm, velocity] : table) {
    const FeMesh mesh = sample_mesh(std::max(elm, velocity));
    const Velocity flow(velocity, mesh);
    EXPECT_TRUE(matrix_is_integral("MATVGR", elm, elm, flow.inputs(-1.7), mesh,
                                   [&](At at, Sample phi, Sample psi) { return phi * flow.along(at, psi); }));
    if (velocity == per_triangle) continue;
    EXPECT_TRUE(matrix_is_integral("MAUGUG2", elm, elm, flow.inputs(1.7), mesh, [&](At at, Sample phi, Sample psi) {
      return flow.along(at, phi) * flow.along(at, psi);
    }));
  }
}

// The N scheme may share out the residual of an element differently from the centred matrix, but
// its sum over the rows has to stay the same; f only serves to form that residual. The
// off-diagonal terms must not be positive nor the diagonal ones negative. The last check makes
// sure that the two matrices really differ, as the sum alone would also hold if the letter N had
// no effect.
TEST(Advection, NSchemeSendsTheResidualDownstream) {
  const FeMesh mesh = sample_mesh(linear);
  const Vector f = field_with({0.3, -1.1, 2.0}, linear, mesh);
  for (const double sign : {1.0, -1.0}) {  // one point downstream, then two
    const Vector u = field_with({sign, 2 * sign, 0.5 * sign}, linear, mesh),
                 v = field_with({0.1, -0.2, 0}, linear, mesh);
    const ElementMatrices n("MATVGR         N", linear, linear, {.xmul = 1.7, .u = u, .v = v}, mesh);
    const ElementMatrices centred("MATVGR", linear, linear, {.xmul = 1.7, .u = u, .v = v}, mesh);
    double difference = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        difference += (n(i, j) - centred(i, j)) * f[mesh.ikle(sample_element, j)];
        EXPECT_LE(i == j ? -n(i, j) : n(i, j), 0);
      }
    EXPECT_NEAR(difference, 0, 1e-13);
    EXPECT_FALSE(same_terms(n.of(), centred.of(), 0.1));
  }

  // Here the N scheme works on each sub-triangle, and the parts add up. Row 1 gets -1/6 and 1/6 in
  // columns 0 and 1 from points 0, 1, 3, where point 1 alone lies downstream, and 1/3 and -1/3 in
  // columns 1 and 3 from points 1, 2, 3. The sum is -1/6, 1/2, 0, -1/3.
  const FeMesh unit = sample_mesh(quasi_bubble, unit_triangle);
  const Vector one = uniform_field(1, quasi_bubble, unit), zero = uniform_field(0, quasi_bubble, unit);
  EXPECT_TRUE(
      same_terms(ElementMatrices("MATVGR         N", quasi_bubble, quasi_bubble, {.u = one, .v = zero}, unit).of(),
                 {0, 0, 0, 0, -1. / 6, 0.5, 0, -1. / 3, 0, 0, 1. / 6, -1. / 6, -1. / 3, 0, -1. / 6, 0.5}));
}

// The horizontal components multiply slopes taken along the layers, and w multiplies only the
// vertical derivative. Since w is uniform, the integrand can use 0.7 directly.
TEST(Advection, FollowsTheLayersOfPrisms) {
  const FeMesh mesh = sample_mesh(prism);
  const Velocity flow(prism, mesh);
  const Vector rising = uniform_field(0.7, prism, mesh), zero = uniform_field(0, prism, mesh);
  for (const char* formula : {"MATVGR", "MATVGR2"})  // one layer is the whole depth
    EXPECT_TRUE(matrix_is_integral(formula, prism, prism, {.xmul = 1.7, .u = flow.u, .v = flow.v, .w = rising}, mesh,
                                   [&](At at, Sample phi, Sample psi) {
                                     return phi * (at.field(flow.u) * psi.layer_dx + at.field(flow.v) * psi.layer_dy +
                                                   0.7 * psi.dz);
                                   }));

  const FeMesh unit = sample_mesh(prism, unit_triangle);
  const Vector one = uniform_field(1, prism, unit), w = field_with({1, 2, 3, 9, 9, 9}, prism, unit);
  Vector g = allvec("G", unit.nelem, 3);
  std::ranges::fill(g, 0.0);
  // With g = (0, 1, 0), the combination of the horizontal gradients is that of point 1, which is
  // (1, 0) on this triangle. Together with f = 1 this acts like a uniform flow along x, although u
  // and v are zero.
  for (int k = 0; k < 3; ++k) g(sample_element, k) = k == 1;
  // The six numbers belong to the row of point 0: the terms of the flow along x, -80, 80, 0, -40,
  // 40, 0, plus the vertical ones. These scale with w at the lower point of the column, 1, 2 and
  // 3, so the values of 9 at the upper points do not appear.
  EXPECT_TRUE(same_terms(
      ElementMatrices("MATVGR 2", prism, prism, {.xmul = 1440, .f = one, .g = g, .u = zero, .v = zero, .w = w}, unit)
          .of(),
      {-80 - 60, 80 - 2 * 30, -3 * 30, -40 + 60, 40 + 2 * 30, 3 * 30}));
}

// The six values average to u = 18 / 6 = 3 and v = 24 / 6 = 4, so the speed is 5 and the integrand
// can use constants. MAUGUG1 differs from MAUGUG2 by the factor 0.5 * sqrt(2 * area) / 5, a length
// over the speed. The w that is passed leaves no trace in the expected terms.
TEST(Advection, StreamlineMatrixOfPrismsTakesTheMeanVelocity) {
  const FeMesh mesh = sample_mesh(prism);
  const Vector u = field_with({1, 2, 3, 4, 5, 3}, prism, mesh), v = field_with({4, 0, 8, 2, 6, 4}, prism, mesh);
  const auto along = [](Sample q) { return 3 * q.layer_dx + 4 * q.layer_dy; };
  const double half_crossing_time = 0.5 * std::sqrt(2 * mesh.surfac[sample_element]) / 5;
  for (const auto& [formula, factor] : {std::pair{"MAUGUG2", 1.0}, {"MAUGUG1", half_crossing_time}})
    EXPECT_TRUE(same_terms(
        ElementMatrices(formula, prism, prism, {.u = u, .v = v, .w = u}, mesh).of(),
        integrate_matrix(mesh, prism, prism, sample_element, [&, factor = factor](At, Sample phi, Sample psi) {
          return factor * along(phi) * along(psi);
        })));
}

// The weight may have a lower order than the element, or on boundary segments be given on the
// triangles of the domain. The mesh is built from elm alone, so a new weight must not need points
// beyond those of that mesh.
TEST(WeightedMass, IsTheIntegralOnEveryElement) {
  const std::pair<Discretisation, std::vector<Discretisation>> table[] = {
      {linear, {per_triangle, linear}},
      {quasi_bubble, {per_triangle, linear, quasi_bubble}},
      {quadratic, {per_triangle, linear, quadratic}},
      {tetrahedron, {per_tetrahedron, tetrahedron}},
      {prism, {prism}},
      {boundary_linear, {per_boundary_segment, boundary_linear, linear}},
      {boundary_quadratic, {per_boundary_segment, boundary_linear, boundary_quadratic, linear, quadratic}},
      {lateral_triangle, {lateral_triangle}},
      {boundary_triangle, {boundary_triangle}},
      {lateral_quadrilateral, {lateral_quadrilateral}}};
  for (const auto& [elm, weights] : table)
    for (const Discretisation weight : weights) {
      const FeMesh mesh = sample_mesh(elm);
      const Vector f = sample_field("F", weight, mesh);
      EXPECT_TRUE(matrix_is_integral("FMATMA", elm, elm, {.xmul = -1.7, .f = f}, mesh,
                                     [&](At at, Sample phi, Sample psi) { return at.field(f) * phi * psi; }));
    }

  const FeMesh mesh = sample_mesh(boundary_triangle);
  // FMATMA2 takes the product of two weights: f varies over the boundary triangle, u is a single
  // value on it.
  const Vector f = sample_field("F", boundary_triangle, mesh), u = sample_field("U", per_boundary_triangle, mesh);
  EXPECT_TRUE(matrix_is_integral("FMATMA2", boundary_triangle, boundary_triangle, {.xmul = 1.7, .f = f, .u = u}, mesh,
                                 [&](At at, Sample phi, Sample psi) { return at.field(f) * at.field(u) * phi * psi; }));
}

// Here f is the share of the consistent mass matrix that is kept: 0 leaves a diagonal matrix and 1
// the full one. What the off-diagonal terms lose goes to the diagonal, so each row still sums to
// the integral of its function. On a linear triangle of area A with a share of 0.3, the
// off-diagonal terms are 0.3 * A / 12 = 0.025 A and the diagonal is A / 3 - 0.05 A.
TEST(WeightedMass, LumpingKeepsTheRowSums) {
  for (const Discretisation elm : {linear, quasi_bubble, quadratic})
    for (const double consistent : {0.0, 0.3, 1.0}) {
      const FeMesh mesh = sample_mesh(elm);
      const Vector f = uniform_field(consistent, per_triangle, mesh);
      const ElementMatrices lumped("MSLUMP", elm, elm, {.f = f}, mesh), mass("MATMAS", elm, elm, {}, mesh);
      const auto basis = integrate_vector(mesh, elm, sample_element, [](At, Sample phi) { return phi.value; });
      for (int i = 0; i < lumped.rows; ++i) {
        double sum = 0;
        for (int j = 0; j < lumped.cols; ++j) sum += lumped(i, j);
        EXPECT_NEAR(sum, basis[i], 1e-13);
      }
      EXPECT_NEAR(lumped(0, 1), consistent * mass(0, 1), 1e-14);
    }
}

}  // namespace
}  // namespace quirval::test
