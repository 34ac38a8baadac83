// Advection and weighted-mass matrices against values worked out by hand, invariants of the layers, and refusals.
#include "element_samples.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;

const SampleShape unit_triangle{1, 0, 0, 1, {0, 0, 0, 1, 1, 1}};

/// The terms of an element row by row, given as multiples of 1/`divisor`.
std::vector<double> over(double divisor, std::vector<double> terms) {
  for (double& term : terms) term /= divisor;
  return terms;
}

/// A velocity (1, 0) given on `velocity`, the matrix that `formula` makes of it on `elm`, and its terms.
struct Worked {
  const char* formula;
  Discretisation elm, velocity;
  std::vector<double> terms;
};

// Centred, each row is the integral of its function, 1/6, times the x slopes -1, 1, 0 of the
// columns. In the N scheme the flow along x leaves point 1 as the only one downstream, so its row
// takes the whole residual, -1/2 and 1/2, and the other rows are zero.
const std::vector<double> linear_rows = over(6, {-1, 1, 0, -1, 1, 0, -1, 1, 0});
const std::vector<double> linear_n_rows = over(2, {0, 0, 0, -1, 1, 0, 0, 0, 0});
// Under a velocity of (1, 0) the advection matrix is the plain x gradient, so these are integrals
// of phi times the x slope of psi. Each row sums to zero, as a level field has no gradient.
const std::vector<double> bubble_rows = over(18, {-3, 1, -1, 3, -1, 3, 1, -3, -2, 2, 0, 0, -3, 3, 0, 0});
const std::vector<double> quadratic_rows = over(30, {-2, -1, 0, 3, -1, 1,  1, 2, 0, -3, -1, 1,  1,  -1, 0, 0, 2, -2,
                                                     -3, 3,  0, 0, 4,  -4, 1, 3, 0, -4, 8,  -8, -3, -1, 0, 4, 8, -8});

TEST(AdvectionWorkedValues, UniformFlowAlongX) {
  // The N scheme needs a capital N in the sixteenth position: "XN" at the end selects it, a
  // lower-case n does not. The table also fixes where the letter changes nothing: on linear
  // triangles with one velocity per triangle, on quasi_bubble with a linear velocity, and on
  // quadratic. These cases must give the centred rows without being refused.
  const Worked table[] = {
      {"MATVGR", linear, per_triangle, linear_rows},
      {"MATVGR", linear, linear, linear_rows},
      {"MATVGR", linear, quasi_bubble, linear_rows},
      {"MATVGR", linear, quadratic, linear_rows},
      {"MATVGR         N", linear, per_triangle, linear_rows},
      {"MATVGR         N", linear, linear, linear_n_rows},
      {"MATVGR         N", linear, quasi_bubble, linear_n_rows},
      {"MATVGR         N", linear, quadratic, linear_n_rows},
      {"MATVGR        XN", linear, linear, linear_n_rows},
      {"MATVGR         n", linear, linear, linear_rows},
      {"MATVGR", quasi_bubble, per_triangle, bubble_rows},
      {"MATVGR", quasi_bubble, linear, bubble_rows},
      {"MATVGR", quasi_bubble, quasi_bubble, bubble_rows},
      {"MATVGR         N", quasi_bubble, linear, bubble_rows},
      {"MATVGR", quadratic, per_triangle, quadratic_rows},
      {"MATVGR", quadratic, linear, quadratic_rows},
      {"MATVGR", quadratic, quadratic, quadratic_rows},
      {"MATVGR         N", quadratic, linear, quadratic_rows},
  };
  for (const auto& [formula, elm, velocity, terms] : table) {
    const FeMesh mesh = sample_mesh(std::max(elm, velocity), unit_triangle);
    const Vector one = uniform_field(1, velocity, mesh), zero = uniform_field(0, velocity, mesh);
    EXPECT_TRUE(same_terms(ElementMatrices(formula, elm, elm, {.u = one, .v = zero}, mesh).of(), terms))
        << formula << " on " << code_of(elm) << " with a velocity of " << code_of(velocity);
  }
}

// The factor 1440 turns the terms into integers. For the flow along x, the first term is -1/6 *
// 1/3 * 1440 = -80, and it halves to -40 where the functions belong to different planes.
TEST(AdvectionWorkedValues, UnitPrism) {
  const FeMesh mesh = sample_mesh(prism, unit_triangle);
  const Vector one = uniform_field(1, prism, mesh), zero = uniform_field(0, prism, mesh);
  // Only the lower three values count: the expected terms are those of w = 1, such as -1/12 * 1/2
  // * 1440 = -60, and 7, -3 and 5 leave no trace. Rows 3 to 5 repeat rows 0 to 2, because the
  // lower and the upper function have the same integral over the height.
  const Vector w = field_with({1, 1, 1, 7, -3, 5}, prism, mesh);
  EXPECT_TRUE(
      same_terms(ElementMatrices("MATVGR", prism, prism, {.xmul = 1440, .u = one, .v = zero, .w = zero}, mesh).of(),
                 {-80, 80, 0, -40, 40, 0, -80, 80, 0, -40, 40, 0, -80, 80, 0, -40, 40, 0,
                  -40, 40, 0, -80, 80, 0, -40, 40, 0, -80, 80, 0, -40, 40, 0, -80, 80, 0}));
  EXPECT_TRUE(
      same_terms(ElementMatrices("MATVGR", prism, prism, {.xmul = 1440, .u = zero, .v = zero, .w = w}, mesh).of(),
                 {-60, -30, -30, 60, 30, 30, -30, -60, -30, 30, 60, 30, -30, -30, -60, 30, 30, 60,
                  -60, -30, -30, 60, 30, 30, -30, -60, -30, 30, 60, 30, -30, -30, -60, 30, 30, 60}));
}

// The volume is 1/6. With u = 1 at point 0 alone, the velocity times the row function integrates
// to 2/120 in row 0 and 1/120 in the others, which gives -2, 2 and -1, 1. The letter N makes no
// difference on this element. A constant velocity gives a quarter of the volume in each row, hence
// 5/120.
TEST(AdvectionWorkedValues, UnitTetrahedron) {
  const FeMesh mesh = sample_mesh(tetrahedron, unit_triangle);
  const Vector u = field_with({1, 0, 0, 0}, tetrahedron, mesh), zero = uniform_field(0, tetrahedron, mesh);
  EXPECT_TRUE(same_terms(
      ElementMatrices("MATVGR         N", tetrahedron, tetrahedron, {.xmul = 120, .u = u, .v = zero, .w = zero}, mesh)
          .of(),
      {-2, 2, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0, -1, 1, 0, 0}));
  const Vector one = uniform_field(1, per_tetrahedron, mesh), none = uniform_field(0, per_tetrahedron, mesh);
  EXPECT_TRUE(same_terms(
      ElementMatrices("MATVGR", tetrahedron, tetrahedron, {.xmul = 120, .u = one, .v = none, .w = none}, mesh).of(),
      {-5, 5, 0, 0, -5, 5, 0, 0, -5, 5, 0, 0, -5, 5, 0, 0}));
}

// A level field must not be changed by advection, so each row has to sum to zero. The comparison
// is exact, and the diagonal is rebuilt by subtracting the other terms in column order; summing
// them in another order could round differently and fail.
TEST(AdvectionWorkedValues, DiagonalClosesEachRow) {
  const std::pair<Discretisation, Discretisation> table[] = {
      {linear, quasi_bubble},       {linear, quadratic},       {quasi_bubble, per_triangle}, {quasi_bubble, linear},
      {quasi_bubble, quasi_bubble}, {quadratic, per_triangle}, {quadratic, linear},          {quadratic, quadratic}};
  for (const auto& [elm, velocity] : table) {
    const FeMesh mesh = sample_mesh(std::max(elm, velocity));
    const Vector u = sample_field("U", velocity, mesh), v = sample_field("V", velocity, mesh);
    const ElementMatrices matrix("MATVGR", elm, elm, {.xmul = 1.3, .u = u, .v = v}, mesh);
    for (int e = 0; e < mesh.nelem; ++e)
      for (int i = 0; i < matrix.rows; ++i) {
        double closing = 0;
        for (int j = 0; j < matrix.cols; ++j)
          if (j != i) closing -= matrix(i, j, e);
        EXPECT_EQ(matrix(i, i, e), closing) << code_of(elm) << " with a velocity of " << code_of(velocity);
      }
  }
}

// MATVGR and MATVGR2 agree where the middle plane lies at the same fraction of the depth
// everywhere, and differ where that fraction varies from point to point. The test checks both
// sides, so that the agreement cannot come from the two formulas being the same.
TEST(AdvectionWorkedValues, SpreadingOverTheDepthKeepsPlanesAtFixedFractions) {
  const auto bottom = [](double x, double y) { return -1 - 0.3 * x - 0.2 * y; };
  const auto top = [](double x, double) { return 0.5 + 0.1 * x; };
  const auto mesh_with = [&](const std::function<double(double, double)>& fraction) {
    return rectangle_mesh({.nx = 2, .ny = 2, .jitter = 0.2, .shuffle = true},
                          {.elm = prism, .nplan = 3, .elevation = [&](double x, double y, int plane) {
                             // The first and last planes are pinned to the bottom and the top, so
                             // fraction moves only the middle one. At (0, 0) the bottom is -1 and
                             // the top 0.5, and a fraction of 0.3 puts the middle plane at -1 +
                             // 0.3 * 1.5 = -0.55.
                             const double share = plane == 0 ? 0 : plane == 1 ? fraction(x, y) : 1;
                             return bottom(x, y) + share * (top(x, y) - bottom(x, y));
                           }});
  };
  const auto matrices = [](const char* formula, const FeMesh& mesh) {
    const Vector u = sample(mesh, prism, [](double x, double y) { return 1 + x - 0.5 * y; });
    const Vector v = sample(mesh, prism, [](double x, double y) { return 0.3 - x * y; });
    const Vector w = sample(mesh, prism, [](double x, double y) { return 0.2 * x + y; });
    return ElementMatrices(formula, prism, prism, {.xmul = 1.7, .u = u, .v = v, .w = w}, mesh);
  };

  const FeMesh fixed = mesh_with([](double, double) { return 0.3; });
  const ElementMatrices plain = matrices("MATVGR", fixed), spread = matrices("MATVGR2", fixed);
  for (int e = 0; e < fixed.nelem; ++e) EXPECT_TRUE(same_terms(spread.of(e), plain.of(e))) << "prism " << e;

  const FeMesh varying = mesh_with([](double x, double y) { return 0.2 + 0.1 * x + 0.05 * y; });
  EXPECT_FALSE(same_terms(matrices("MATVGR2", varying).of(0), matrices("MATVGR", varying).of(0), 1e-3));
}

/// Velocity components of two codes, and what the refusal says of them.
struct MixedRefusal {
  const char* formula;
  Discretisation elm, u, v;
  const char* english;
  const char* french;
};

// The numbers in the messages are the codes of the fields: linear and quasi_bubble print as 11 and
// 12. The rows cover components that differ, components that agree on an unsupported code, and a
// formula that is refused although its velocity is on the prism. That last message shows the name
// padded with blanks to 16 characters.
TEST(AdvectionWorkedValues, RefusalsNameEachCode) {
  const MixedRefusal table[] = {
      {"MATVGR", linear, linear, quasi_bubble,
       "MT05AA (IXOR) :\n U AND V OF A DIFFERENT DISCRETISATION:    11       12",
       "MT05AA (IXOR) :\n U ET V DE DISCRETISATIONS DIFFERENTES :    11       12"},
      {"MATVGR         N", linear, per_triangle, linear,
       "MT05AA (IXOR) :\n U AND V OF A DIFFERENT DISCRETISATION:    10       11",
       "MT05AA (IXOR) :\n U ET V DE DISCRETISATIONS DIFFERENTES :    10       11"},
      {"MATVGR         N", linear, quadrilateral, quadrilateral,
       "MT05AA (IXOR) :\n DISCRETIZATION OF U AND V :     21 NOT AVAILABLE",
       "MT05AA (IXOR) :\n DISCRETISATION DE U ET V :     21 NON PREVUE"},
      {"MATVGR", quasi_bubble, linear, quasi_bubble, "MT05BB (IXOR) : TYPES OF VELOCITIES NOT AVAILABLE :     11    12",
       "MT05BB (IXOR) : TYPES DE VITESSES NON PREVU :     11    12"},
      {"MATVGR         N", quasi_bubble, quadratic, quadratic,
       "MT05BB (IXOR) : TYPES OF VELOCITIES NOT AVAILABLE :     13    13",
       "MT05BB (IXOR) : TYPES DE VITESSES NON PREVU :     13    13"},
      {"MATVGR", quadratic, linear, quadratic, "MT05CC (IXOR) : TYPES OF VELOCITIES NOT AVAILABLE :     11    13",
       "MT05CC (IXOR) : TYPES DE VITESSES NON PREVU :     11    13"},
      {"MATVGR", tetrahedron, prism, prism, "MT05TT (IXOR) : WRONG TYPE OF U,V OR W:     41     41     41",
       "MT05TT (IXOR) : MAUVAIS TYPE DE U,V OU W :     41     41     41"},
      {"MATVGR", tetrahedron, tetrahedron, per_tetrahedron,
       "MT05TT (IXOR) : WRONG TYPE OF U,V OR W:     31     30     31",
       "MT05TT (IXOR) : MAUVAIS TYPE DE U,V OU W :     31     30     31"},
      {"MATVGR22", prism, prism, per_prism, "MT05PP (IXOR) : TYPE OF V NOT IMPLEMENTED:     40",
       "MT05PP (IXOR) : TYPE DE V NON PREVU :     40"},
      {"MAUGUG", quasi_bubble, quasi_bubble, linear,
       "MT04BB (IXOR) :\n U AND V OF A DIFFERENT DISCRETISATION:    12       11",
       "MT04BB (IXOR) :\n U ET V DE DISCRETISATIONS DIFFERENTES :    12       11"},
      {"MAUGUG", quadratic, quasi_bubble, quasi_bubble,
       "MT04CC (IXOR) :\n DISCRETIZATION OF U AND V :     12 NOT AVAILABLE",
       "MT04CC (IXOR) :\n DISCRETISATION DE U ET V :     12 NON PREVUE"},
      {"MAUGUG2", tetrahedron, tetrahedron, cut_tetrahedron,
       "MT04TT (IXOR) : WRONG TYPE OF U,V OR W:     31     51     31",
       "MT04TT (IXOR) : MAUVAIS TYPE DE U,V OU W :     31     51     31"},
      {"MAUGUG", prism, prism, prism, "MT04PP (IXOR) : UNEXPECTED FORMULA: MAUGUG          ",
       "MT04PP (IXOR) : FORMULE NON PREVUE : MAUGUG          "},
      {"MAUGUG1", prism, per_prism, per_prism, "MT04PP (IXOR) : TYPE OF U NOT IMPLEMENTED:     40",
       "MT04PP (IXOR) : TYPE DE U NON PREVU :     40"},
  };
  for (const MixedRefusal& refusal : table) {
    const FeMesh mesh = sample_mesh(std::max({refusal.elm, refusal.u, refusal.v}));
    const Vector u = sample_field("U", refusal.u, mesh), v = sample_field("V", refusal.v, mesh);
    Vector t, xm;
    const auto request = [&] {
      // u also serves as w, so messages with three codes repeat the first one in third place, as
      // in 31, 30, 31. The lambda runs once per language.
      matriy(refusal.formula, refusal.elm, refusal.elm, {.u = u, .v = v, .w = u}, mesh, t, xm);
    };
    EXPECT_TRUE(stops_with(refusal.english, request)) << refusal.formula;
    EXPECT_TRUE(stops_with(refusal.french, request, Language::french)) << refusal.formula;
    // A refusal has to come before any output is set up, so neither the diagonal nor the other
    // terms may have been allocated by either run.
    EXPECT_TRUE(t.empty() && xm.empty());
  }
}

// FMATMA2 refuses the pair of weights, so the message gives the names of both fields, padded to
// six characters, but only the code of f, 81. The fields are therefore sampled under names that
// can be recognised in the text.
TEST(WeightedMassWorkedValues, RefusalsNameTheWeights) {
  const FeMesh mesh = sample_mesh(boundary_triangle);
  const Vector f = sample_field("DEPTH", boundary_triangle, mesh), u = sample_field("SPEED", per_triangle, mesh);
  const auto twice = [&] { ElementMatrices("FMATMA2", boundary_triangle, boundary_triangle, {.f = f, .u = u}, mesh); };
  EXPECT_TRUE(
      stops_with("MT06FT2 (IXOR) :\n DISCRETIZATION OF F NOT AVAILABLE:    81 REAL NAME: DEPTH  AND SPEED ", twice));
  EXPECT_TRUE(stops_with("MT06FT2 (IXOR) :\n DISCRETISATION DE F NON PREVUE :     81 NOM REELS : DEPTH  ET SPEED ",
                         twice, Language::french));

  const FeMesh prisms = sample_mesh(prism);
  // On prisms the weight must be given on the prisms themselves; one on the triangles is refused
  // by its code, 11, and this message does not give the field's name.
  const Vector depth = sample_field("DEPTH", linear, prisms);
  const auto on_prisms = [&] { ElementMatrices("FMATMA", prism, prism, {.f = depth}, prisms); };
  EXPECT_TRUE(stops_with("MT06PP (IXOR) :\n DISCRETIZATION OF F :     11 NOT AVAILABLE", on_prisms));
  EXPECT_TRUE(stops_with("MT06PP (IXOR) :\n DISCRETISATION DE F :     11 NON PREVUE", on_prisms, Language::french));
}

}  // namespace
}  // namespace quirval::test
