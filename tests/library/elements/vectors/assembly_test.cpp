/*
 * Runs element vectors through assembly and through the refusals that stop a call. The first tests
 * call `vector`, which turns the values of single elements into one result over the mesh, and
 * compare sums or entries with areas, lengths or a balance known beforehand. The later ones send
 * unsuitable results, formulas or fields and look for the text of the stop in the listing, for
 * `vectos` in English and in French.
 */
#include <numeric>

#include "element_vectors.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using enum Discretisation;

double total(const Vector& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// DIVQ integrates div(F·(U,V)) times the basis function and HUGRADP integrates F·(U,V) times its
// gradient. Their sum is the divergence of one product, so at each point it must equal the flux
// FLUBDF through the boundary, and at inner points it must be 0.
TEST(Vector, DivergenceTheoremHoldsAtEveryPoint) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  const Vector f = sample_field("F", linear, mesh), u = sample_field("U", linear, mesh),
               v = sample_field("V", linear, mesh);
  const FormulaInputs inputs{.xmul = 1.7, .f = f, .u = u, .v = v};
  // `across` begins as a copy with one entry for each mesh point; the call with FLUBDF has to
  // reshape it to the boundary points.
  Vector inside = allvec("INSIDE", linear, mesh.disc_table), across = inside;
  vector(inside, '=', "DIVQ", linear, inputs, mesh);
  // The '+' keeps the DIVQ part, so this call must come after the one with '='.
  vector(inside, '+', "HUGRADP", linear, inputs, mesh);
  vector(across, '=', "FLUBDF", boundary_linear, inputs, mesh);
  ASSERT_EQ(across.size(), mesh.npbound);
  // `across` is numbered along the boundary and `inside` over the mesh; `nbor` leads from the
  // first numbering to the second.
  for (int k = 0; k < mesh.npbound; ++k) inside[mesh.boundary.nbor[k]] -= across[k];
  for (const double rest : inside) EXPECT_NEAR(rest, 0, 1e-12);
}

// The basis functions add up to 1 everywhere, so the assembled integrals add up to the area or
// volume, whichever way they are lumped.
TEST(Vector, BasisIntegralsSumToTheMeasureOfTheMesh) {
  struct Row {
    MeshRecipe recipe;
    Discretisation elm;
    double measure;
  };
  // 112 over 56 is a mean height of 2, and side faces of 80 at that height go with 40 of boundary
  // length.
  const Row rows[] = {{{linear}, linear, 56},
                      {{quasi_bubble}, quasi_bubble, 56},
                      {{quadratic}, quadratic, 56},
                      {{prism, 3}, prism, 112},
                      {{cut_tetrahedron, 3}, cut_tetrahedron, 112},
                      {{prism, 3}, lateral_quadrilateral, 80},
                      {{cut_tetrahedron, 3}, lateral_triangle, 80}};
  for (const auto& [recipe, elm, measure] : rows)
    for (const char* formula : {"MASBAS", "MASBAS2"}) {
      const FeMesh mesh = rectangle_mesh(island_basin, recipe);
      Vector mass = allvec("MASS", elm, mesh.disc_table);
      vector(mass, '=', formula, elm, {}, mesh);
      EXPECT_NEAR(total(mass), measure, 1e-11) << formula << code_of(elm);
    }
}

// The rectangle of 6 by 1 has two triangles of area 3, so each triangle gives 3 / 3 = 1 to each of
// its points before masking.
TEST(Vector, TheMaskWeighsTheResultButNotTheElementValues) {
  const FeMesh mesh = rectangle_mesh({.nx = 1, .ny = 1, .dx = 6});
  // `mass` starts with 9 entries and no discretisation, and the call has to fit it to the linear
  // points.
  Vector mask = zero_vector("MASKEL", per_triangle, mesh.disc_table), mass = allvec("MASS", 9);
  mask[1] = 0.4;
  vector(mass, '=', "MASBAS", linear, {.maskel = mask}, mesh);
  EXPECT_EQ(mass.alloc_status(), AllocStatus::variable);
  // Triangle 0 has the mask 0 and triangle 1 has 0.4, which leaves 3 × 0.4 = 1.2.
  EXPECT_NEAR(total(mass), 1.2, 1e-14);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(mass[mesh.ikle(1, k)], 0.4);
    // The work table still holds the unmasked 1 of triangle 0, so the mask acts during assembly
    // and code reading `work.w` afterwards sees unweighted values.
    EXPECT_DOUBLE_EQ(mesh.work.w(0, k), 1);
  }

  // More boundary segments than triangles, and a result that is also the field.
  Vector sides = uniform_field(0.5, per_boundary_segment, mesh);
  sides[0] = 0;
  mass.fill(2);
  // The field 2 times the mask 0.5 gives each segment its own length: the perimeter 14 less
  // segment 0, whose mask is 0. The field must be read before the result overwrites it.
  vector(mass, '=', "MASVEC", boundary_linear, {.f = mass, .maskel = sides}, mesh);
  EXPECT_NEAR(total(mass), 14 - mesh.boundary.lgseg[0], 1e-14);
}

// Each element has one entry here, so there is nothing to gather at points. The tetrahedron has
// the volume 1/6 and the formula takes a quarter of the integral: 24 / 4 / 6 = 1, which '+' adds
// to 5 and '=' puts in its place.
TEST(Vector, AddsToAResultPerElement) {
  const FeMesh mesh = sample_mesh(tetrahedron, {1, 0, 0, 1, {0, 0, 0, 1, 1, 1}});
  const Vector f = uniform_field(24, per_tetrahedron, mesh);
  Vector result = uniform_field(5, per_tetrahedron, mesh);
  vector(result, '+', "MASVEC", per_tetrahedron, {.f = f}, mesh);
  EXPECT_DOUBLE_EQ(result[sample_element], 6);
  vector(result, '=', "MASVEC", per_tetrahedron, {.f = f}, mesh);
  EXPECT_DOUBLE_EQ(result[sample_element], 1);
}

TEST(Vector, RefusesAnUnfitResult) {
  const FeMesh mesh = rectangle_mesh({}, {quasi_bubble});
  // `result` is taken by value, so each check hands over its own vector and the lambda may pass it
  // on as one that can be written.
  const auto stops = [&](std::string_view message, Vector result, char op) {
    return stops_with(message, [&] { vector(result, op, "MASBAS", quasi_bubble, {}, mesh); });
  };
  const DiscTable& table = mesh.disc_table;
  // A result of fixed status must already have the discretisation asked for; 11 is the code of
  // `linear` and 12 that of `quasi_bubble`.
  EXPECT_TRUE(stops("THE VECTOR R      :     11 <=>     12", allvec("R", linear, table, 1, AllocStatus::fixed), '='));
  EXPECT_TRUE(stops("HAS A STATUS 0", allvec("R", 100), '+'));
  // This one may change its discretisation, but its 20 entries are too few once each triangle adds
  // a centre.
  EXPECT_TRUE(stops("HAS A FIRST DIMENSION OF: 20", allvec("R", linear, table), '='));
  EXPECT_TRUE(stops("OP NOT RECOGNISED:-", allvec("R", quasi_bubble, table), '-'));
}

// One call that `vectos` must stop, with the text expected in each language. Blanks and line
// breaks in the texts count, and many rows quote just a part of the message.
struct Refusal {
  const char* formula;
  Discretisation elm;
  Discretisation fields;  ///< of all six
  const char* english;
  const char* french;
  // Copied to the field before the call; it matters for `per_triangle` fields, where it names the
  // discretisation that the columns stand for.
  int dimdisc = 0;
};

// The last letter of a padded formula is its axis and has to stay in the 16th column. Z gives the
// component 3 in the messages, and GGRADF without a letter gives 0.
const Refusal refusals[] = {
    {"MASBAS3", linear, linear, "VECTOR NOT IMPLEMENTED:MASBAS3         \n\n",
     "VECTEUR NON PREVU : MASBAS3         \n\n"},
    {"MASVEC", quadratic, quadratic, "\n                 FOR IELM1 =     13", "\n                 POUR IELM1 =     13"},
    {"VECDIF       HOR", prism, prism, "FOR IELM1 =     41", "POUR IELM1 =     41"},
    {"GRADF(X,Y)     X", tetrahedron, tetrahedron, "IMPLEMENTED:GRADF(X,Y)     X\n\n", "PREVU : GRADF(X,Y)     X\n\n"},
    {"MASBAS2", tetrahedron, tetrahedron, "UNKNOWN FORMULA IN VC00TT:MASBAS2", "AVEC ELEMENT : 31"},
    {"MASVEC", linear, quasi_bubble, "VC01AA (IXOR) :\n DISCRETIZATION OF F NOT AVAILABLE:    12 REAL NAME: DEPTH",
     "DISCRETISATION DE F NON PREVUE :     12 NOM REEL : DEPTH"},
    {"MASVEC", tetrahedron, prism,
     "VC01TT (IXOR):\n DISCRETISATION OF F :     41 NOT IMPLEMENTED\n REAL NAME OF F: DEPTH",
     "VC01TT (IXOR) :\n DISCRETISATION DE F :     41 CAS NON PREVU\n NOM REEL DE F : DEPTH"},
    {"GRADF          X", linear, per_triangle, "VC13AA (IXOR) :\n DISCRETISATION OF F :     10", "DE F :     10", 11},
    {"GRADF          Z", linear, linear, "VC13AA (IXOR) : IMPOSSIBLE COMPONENT      3 CHECK ICOORD",
     "VC13AA (IXOR) : COMPOSANTE IMPOSSIBLE      3 VERIFIER ICOORD"},
    {"GRADF(X,Y)     Z", prism, prism, "VC13PP2 (IXOR) : IMPOSSIBLE COMPONENT", "VC13PP2 (IXOR) : COMPOSANTE"},
    {"GRADF 3        X", tetrahedron, tetrahedron, "VC13TT: FORMUL=GRADF 3", "         OPTION NOT TREATED"},
    {"GGRADF", per_tetrahedron, prism, "VC11TT0 (IXOR) : IMPOSSIBLE COMPONENT      0", "COMPOSANTE IMPOSSIBLE      0"},
    {"HUGRADP3", linear, quasi_bubble, "OF H:    12 REAL NAME: DEPTH \n CASE NOT IMPLEMENTED",
     "DE H :     12 NOM REEL"},
    {"HUGRADP4", linear, linear, "VC19AA (IXOR):\n FORMULA: HUGRADP4         UNEXPECTED",
     "HUGRADP4         NON PREVUE"},
    {"FLUBDF", boundary_linear, per_triangle, "VC10OO (IXOR):\n DISCRETIZATION OF F:    10", "VC10OO (IXOR) :\n"},
    {"VGRADP", linear, per_triangle, "VC04AA: DISCRETIZATION OF U:    10", "VC04AA : DISCRETISATION DE U :     10"},
    {"VGRADP 2", linear, linear, "VC04AA: V%DIMDISC=    12", "VC04AA : V%DIMDISC=     12", 12},
    {"VGRADP 2", linear, quasi_bubble, "WRONG DISCRETISATION OF U IN VC04AA", "WRONG DISCRETISATION OF U IN VC04AA"},
    {"VGRADP       VER", prism, prism, "VC04PP (IXOR) :\n HOR OR TOT LACKING", "IL MANQUE HOR OU TOT"},
    {"VGRADP       HOR", tetrahedron, tetrahedron, "OF U ET V :     31 NOT IMPLEMENTED",
     "DE U ET V :     31 CAS NON PREVU"},
    {"VGRADP       TOT", tetrahedron, prism, "UNEXPECTED CASE (IELMW.NE.31", "CAS NON PREVU (IELMW.NE.31"},
    {"VGRADP 2     HOR", prism, prism, "DISCRETIZATION OF H NOT AVAILABLE", "DISCRETISATION DE H NON PREVUE"},
    {"VECDIF *", prism, prism, "HOR OR VER LACKING", "IL MANQUE HOR OU VER"},
    {"VECDIF *     HOR", prism, linear, "TYPE OF F NOT IMPLEMENTED:     11", "TYPE DE F NON PREVU :     11"},
};

TEST(Vectos, RefusesBeforeWritingAnything) {
  for (const Refusal& refusal : refusals) {
    const FeMesh mesh = sample_mesh(refusal.elm);
    // The messages print the field's name, so the rows that expect DEPTH depend on this one.
    Vector field = sample_field("DEPTH", refusal.fields, mesh), w;
    field.dimdisc = refusal.dimdisc;
    const auto request = [&] {
      vectos(refusal.formula, refusal.elm, {1, field, field, field, field, field, field}, mesh, w);
    };
    EXPECT_TRUE(stops_with(refusal.english, request));
    EXPECT_TRUE(stops_with(refusal.french, request, Language::french));
    // `w` is shared by both requests, so it shows that neither of them allocated or filled it
    // before stopping.
    EXPECT_TRUE(w.empty());
  }
}

// These cases need fields that differ from each other or from the mesh, which the table above
// can't express as it uses one field for all six inputs.
TEST(Vectos, RefusesMismatchedFields) {
  const FeMesh mesh = sample_mesh(quasi_bubble), richer = sample_mesh(quadratic);
  const Vector plain = sample_field("P", linear, mesh), bubble = sample_field("B", quasi_bubble, mesh);
  EXPECT_TRUE(
      stops_with("VC15AA", [&] { element_vector("DIVQ", linear, {.f = plain, .u = bubble, .v = plain}, mesh); }));
  // Without PSI the same formula does accept a linear velocity on quasi-bubble triangles.
  EXPECT_TRUE(stops_with("PSI NOT IMPLEMENTED FOR QUASI-BUBBLE", [&] {
    element_vector("VGRADF       PSI", quasi_bubble, {.f = bubble, .u = plain, .v = plain}, mesh);
  }));
  EXPECT_TRUE(stops_with("QUADRATIC MESH", [&] { element_vector("GRADF          X", linear, {.f = bubble}, richer); }));
}

}  // namespace
}  // namespace quirval::test
