/*
 * Checks that `matriy` turns down requests it cannot serve, with the right wording in both
 * languages and before it touches its results. A table holds one unusable request per row, and a
 * single test runs each row in English and then in French. Two further tests cover a field that
 * was never given, and quasi-bubble data on a mesh that has no centre points.
 */
#include "element_samples.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using enum Discretisation;

// One request and the texts expected when it stops. A new case needs just a new row in the table.
struct Refusal {
  const char* formula;
  Discretisation rows, cols;
  Discretisation fields;  ///< of all six
  // A fragment of the message is enough: the French text for MASUPG starts further into the
  // message than the English one.
  const char* english;
  const char* french;
  // Set on the field after it is made. It stays 0 in all rows but two, where 4111 and 11 are
  // themselves what is refused.
  int dimdisc = 0;
};

// The rows fail for different reasons: an unknown formula, elements the formula does not cover, or
// a field, component or option that is rejected further on. In the texts 2 is boundary_quadratic,
// 10 per_triangle, 11 linear, 12 quasi_bubble, 13 quadratic and 41 prism. Blanks count, both in
// the texts, where MATMASS is padded to 16 characters, and in the formulas: MON is refused here at
// characters 11 to 13 after `MATDIF*`, while plain MATDIF takes it at 14 to 16.
const Refusal refusals[] = {
    {"MATMASS", linear, linear, linear, "MATRIY (IXOR) : MATRIX NOT IMPLEMENTED:MATMASS         \n\n",
     "MATRIY (IXOR) : MATRICE NON PREVUE : MATMASS         \n\n"},
    {"MATMAS", boundary_quadratic, boundary_quadratic, linear, "\n                 FOR IELM1 =      2\n\n",
     "\n                 POUR IELM1 =      2\n\n"},
    {"MATMAS", linear, quasi_bubble, linear, "FOR IELM1 =     11\n                 AND IELM2 =     12\n",
     "POUR IELM1 =     11\n                 ET IELM2 =     12\n"},
    {"MATDIF", linear, linear, quasi_bubble, "MT02AA (IXOR) : TYPE OF VISCOSITY NOT AVAILABLE :     12     1",
     "MT02AA (IXOR) : TYPE DE VISCOSITE NON PREVU :     12     1"},
    {"MATDIF", quadratic, quadratic, per_triangle, "MT02CC (IXOR) :TYPE OF VISCOSITY NOT AVAILABLE:     10     1",
     "MT02CC (IXOR) :TYPE DE VISCOSITE NON PREVU:     10     1"},
    {"MATDIF3", linear, linear, linear, "MT02AA_2 (IXOR) : TYPES NOT AVAILABLE", "MT02AA_2 (IXOR) : TYPES NON PREVUS"},
    {"MATDIF", tetrahedron, tetrahedron, prism, "MT02TT (IXOR) : WRONG TYPE OF F,G OR H:     41     41     41",
     "MT02TT (IXOR) : MAUVAIS TYPE DE F,G OU H :     41     41     41"},
    {"MATDIF", tetrahedron, tetrahedron, tetrahedron, "MT02TT (IXOR): DIMDISC OF H NOT IMPLEMENTED:   4111",
     "MT02TT (IXOR) : DIMDISC DE H NON PREVU :   4111", 4111},
    {"MATDIF", prism, prism, linear, "MT02PP (IXOR) : TYPE OF F NOT IMPLEMENTED:     11",
     "MT02PP (IXOR) : TYPE DE F NON PREVU :     11"},
    {"MATDIF*  1234", prism, prism, prism, "MT02PP_STAR (IXOR): DIMDISC NOT IMPLEMENTED:     11",
     "MT02PP_STAR (IXOR) : DIMDISC NON PREVU :     11", 11},
    {"MATDIF*", prism, prism, prism, "MT02PP_STAR (IXOR): UNKNOWN FORMULA\n MATDIF*",
     "MT02PP_STAR (IXOR): FORMULE INCONNUE\n MATDIF*"},
    {"MATDIF*   MON", prism, prism, prism, "ERROR ON FORMULA=MATDIF*   MON", "ERROR ON FORMULA=MATDIF*   MON"},
    {"MASUPG", quasi_bubble, quasi_bubble, linear,
     "MT03BB (IXOR) :\n DISCRETIZATION OF F:    11 REAL NAME: DEPTH \n DISCRETIZATION OF G:    11 REAL NAME: DEPTH \n"
     " DISCRETIZATION OF U:    11 REAL NAME: DEPTH \n CASE NOT IMPLEMENTED",
     "DISCRETISATION DE U :     11 NOM REEL : DEPTH \n CAS NON PREVU"},
    {"MATFGUG", boundary_linear, boundary_linear, quasi_bubble,
     "MT0900 (IXOR) :\n DISCRETIZATION OF U NOT AVAILABLE:    12 REAL NAME: DEPTH",
     "MT0900 (IXOR) :\n DISCRETISATION DE U NON PREVUE :     12 NOM REEL : DEPTH"},
    {"MAMURD", prism, prism, linear, "MT14PP DISCRETISATION NON PREVUE", "MT14PP DISCRETISATION NON PREVUE"},
    {"MAMURD", cut_tetrahedron, cut_tetrahedron, cut_tetrahedron, "MT14TT DISCRETISATION NON PREVUE",
     "MT14TT DISCRETISATION NON PREVUE"},
    {"MATGRA         Z", linear, linear, linear, "MT13AA (IXOR) : IMPOSSIBLE COMPONENT      3 CHECK ICOORD",
     "MT13AA (IXOR) : COMPOSANTE IMPOSSIBLE      3 VERIFIER ICOORD"},
    {"MATFGR         X", linear, quasi_bubble, per_triangle,
     "MT08AB (IXOR) :\n DISCRETIZATION OF F :     10 NOT AVAILABLE",
     "MT08AB (IXOR) :\n DISCRETISATION DE F :     10 NON PREVUE"},
    {"MATFGR         Z", linear, quadratic, quasi_bubble,
     "MT08AC (IXOR) :\n DISCRETIZATION OF F :     12 NOT AVAILABLE",
     "MT08AC (IXOR) :\n DISCRETISATION DE F :     12 NON PREVUE NOM REEL DE F : DEPTH "},
    {"MATFGR         Y", tetrahedron, tetrahedron, prism, "MT08TT (IXOR): TYPE OF F NOT IMPLEMENTED:     41",
     "MT08TT (IXOR) : TYPE DE F NON PREVU :     41"},
    {"MATFGR         Z", prism, prism, linear, "MT08PP (IXOR) : TYPE OF F NOT IMPLEMENTED:     11",
     "MT08PP (IXOR) : TYPE DE F NON PREVU :     11"},
    {"MATFGR         X", prism, prism, prism, "FOR IELM1 =     41\n                 AND IELM2 =     41",
     "POUR IELM1 =     41\n                 ET IELM2 =     41"},
    {"MATGRF         Y", linear, linear, quadratic, "MT11AA (IXOR) :\n DISCRETISATION OF F:     13 NOT AVAILABLE",
     "MT11AA (IXOR) :\n DISCRETISATION DE F :     13 NON PREVUE"},
    {"MATGRF         Z", quasi_bubble, linear, quasi_bubble, "MT11BA (IXOR) : IMPOSSIBLE COMPONENT      3 CHECK ICOORD",
     "MT11BA (IXOR) : COMPOSANTE IMPOSSIBLE      3 VERIFIER ICOORD"},
    {"MATUGH         Z", quasi_bubble, linear, linear, "MT12BA (IXOR) :\n DISCRETIZATION OF F :     11 NOT AVAILABLE",
     "MT12BA (IXOR) :\n DISCRETISATION DE F :     11 NON PREVUE"},
    {"MATUGH         X", linear, quasi_bubble, linear, "DISCRETIZATION OF U :     11 NOT AVAILABLE",
     "DISCRETISATION DE U :     11 NON PREVUE"},
    {"MATUGH         X", linear, linear, per_triangle, "COMBINATION OF F AND U:     10      10 NOT AVAILABLE",
     "COMBINAISON DE F ET U:     10      10 NON PREVUE"},
    {"MATVGR         N", quadratic, quadratic, quadratic, "MT05CC (IXOR) : N SCHEMES NOT AVAILABLE",
     "MT05CC (IXOR) : SCHEMA N NON PREVU"},
    {"MATVGR", quadratic, quadratic, quasi_bubble, "MT05CC (IXOR) : TYPES OF VELOCITIES NOT AVAILABLE :     12    12",
     "MT05CC (IXOR) : TYPES DE VITESSES NON PREVU :     12    12"},
    {"MATVGR22", prism, prism, prism, "SIGMAG=T AND SPECAD=T : ", "SIGMAG=T ET SPECAD=T : "},
    {"MAUGUG", linear, linear, per_triangle, "DISCRETIZATION OF U AND V :     10 NOT AVAILABLE",
     "DISCRETISATION DE U ET V :     10 NON PREVUE"},
    {"MAUGUG1", tetrahedron, tetrahedron, prism, "MT04TT (IXOR) : UNEXPECTED FORMULA: MAUGUG1",
     "MT04TT (IXOR) : FORMULE NON PREVUE : MAUGUG1"},
    {"MAUGUG2", tetrahedron, tetrahedron, prism, "MT04TT (IXOR) : WRONG TYPE OF U,V OR W:     41     41     41",
     "MT04TT (IXOR) : MAUVAIS TYPE DE U,V OU W :     41     41     41"},
    {"MSLUMP", linear, linear, linear, "MT07AA (IXOR) :\n DISCRETIZATION OF F NOT AVAILABLE:    11 REAL NAME: DEPTH",
     "MT07AA (IXOR) :\n DISCRETISATION DE F NON PREVUE :     11 NOM REEL : DEPTH"},
    {"FFBT        0XX0", quasi_bubble, quasi_bubble, quasi_bubble, "MT99BB (IXOR) : TYPE OF F:    12 NOT IMPLEMENTED",
     "MT99BB (IXOR) : TYPE DE F :     12 NON PREVU"},
    {"FFBT   0XX0", linear, linear, linear, "MT99AA (IXOR) : MATRIX NOT IMPLEMENTED:FFBT   0XX0",
     "MT99AA (IXOR) : MATRICE NON PREVUE : FFBT   0XX0"},
};

TEST(Matriy, RefusesBeforeWritingAnything) {
  for (const Refusal& refusal : refusals) {
    // The columns have no say in the mesh. Linear rows with quadratic columns get one without side
    // middles, which does no harm because the request is refused first.
    const FeMesh mesh = sample_mesh(refusal.rows);
    // DEPTH is the real name that some of the messages quote, so it has to match the table. `t`
    // and `xm` start empty, and the last check of the loop relies on that.
    Vector field = sample_field("DEPTH", refusal.fields, mesh), t, xm;
    field.dimdisc = refusal.dimdisc;
    const auto request = [&] {
      // The inputs are given by position: a factor of 1, then the same field in each of the six
      // places, so whichever one the formula reads has the discretisation under test.
      matriy(refusal.formula, refusal.rows, refusal.cols, {1, field, field, field, field, field, field}, mesh, t, xm);
    };
    EXPECT_TRUE(stops_with(refusal.english, request));
    EXPECT_TRUE(stops_with(refusal.french, request, Language::french));
    // Checked after both calls, so neither language may allocate a result before the refusal.
    EXPECT_TRUE(t.empty() && xm.empty());
  }
}

TEST(Matriy, RefusesAFieldThatWasLeftOut) {
  // The missing viscosity is caught by the check on its type and reported like a wrong one. The
  // codes that follow in the message are left out of the expected text.
  EXPECT_TRUE(stops_with("TYPE OF VISCOSITY NOT AVAILABLE",
                         [] { ElementMatrices("MATDIF", linear, linear, {}, sample_mesh(linear)); }));
}

TEST(Matriy, RefusesQuasiBubbleDataOnAQuadraticMesh) {
  // The fourth column of `ikle` is the centre in a quasi-bubble mesh but the middle of side 0-1 in
  // a quadratic one. Without a refusal, quasi-bubble data would be read at the wrong point.
  const FeMesh mesh = sample_mesh(quadratic);
  const Vector upwind = sample_field("F", per_triangle, mesh), u = sample_field("U", quasi_bubble, mesh);
  EXPECT_TRUE(stops_with("QUADRATIC MESH", [&] { ElementMatrices("MATMAS", quasi_bubble, quasi_bubble, {}, mesh); }));
  // The matrix itself is linear here, so the quasi-bubble velocities alone are the reason to stop.
  EXPECT_TRUE(stops_with("QUADRATIC MESH", [&] {
    ElementMatrices("MASUPG", linear, linear, {.f = upwind, .g = upwind, .u = u, .v = u}, mesh);
  }));
  // MATMAS does not use `u`, so the same field must not stop it: what counts is the data a formula
  // reads, not all that is passed.
  EXPECT_NO_THROW(ElementMatrices("MATMAS", linear, linear, {.u = u}, mesh));
}

}  // namespace
}  // namespace quirval::test
