/*
 * Finds the kernel that builds a requested element matrix. `matriy` picks a family by the start of
 * the formula, and the family hands its table to `dispatch`, which runs the first row that suits
 * the elements, the options and the fields. The results go into T and XM through the references in
 * the request; if a reach is given, `matriy` then applies it to the stored terms in the cases it
 * handles. A request that no family or row suits ends in `refuse_matrix`, unless the family has
 * its own refusal for wrong fields.
 */
#include "library/elements/matrices/element_matrices.h"

#include "frame/stop.h"
#include "library/elements/core/reach.h"
#include "library/elements/matrices/dispatch.h"
#include "library/elements/vectors/vector.h"
#include "library/mesh/mesh.h"

namespace quirval {
namespace forms {
namespace {

struct Family {
  std::string_view name;  ///< the columns that a formula must match, blanks included
  ElementMatrixKinds (*compute)(const MatrixRequest&);
};

// Trailing blanks are part of the match, so "MATMAS" takes no option in those columns, while
// "MATDIF" leaves column 7 for its kernels to read. No name is the start of another, so the order
// does not affect the choice.
constexpr Family families[] = {
    {"MATMAS          ", mass_matrices},
    {"MATDIF", diffusion_matrices},
    {"MASUPG          ", supg_matrices},
    {"MAUGUG", streamline_matrices},
    {"MATVGR", advection_matrices},
    {"FMATMA", weighted_mass_matrices},
    {"MSLUMP          ", lumped_mass_matrices},
    {"MATFGUG        ", shear_matrices},
    {"MATFGR         ", divergence_matrices},
    {"MATGRF         ", product_gradient_matrices},
    {"MATUGH         ", upwind_gradient_matrices},
    {"MATGRA         ", gradient_matrices},
    {"MAMURD", distributive_matrices},
    {"FFBT   ", boussinesq_matrices},
};

/// The first part of a request that no kernel knows.
enum class Unknown { formula, rows, pair };

[[noreturn]] void refuse_matrix(const MatrixRequest& request, Unknown unknown) {
  say({.fr = "MATRIY (IXOR) : MATRICE NON PREVUE : {}", .en = "MATRIY (IXOR) : MATRIX NOT IMPLEMENTED:{}"},
      request.formula.text());
  if (unknown != Unknown::formula)
    say({.fr = "                POUR IELM1 = {I6}", .en = "                FOR IELM1 = {I6}"}, request.ielm1);
  if (unknown == Unknown::pair)
    say({.fr = "                ET IELM2 = {I6}", .en = "                AND IELM2 = {I6}"}, request.ielm2);
  plante();
}

}  // namespace

ElementMatrixKinds dispatch(std::span<const MatrixKernel> table, const MatrixRequest& request, FieldRefusal refuse) {
  Unknown unknown = Unknown::rows;
  const MatrixKernel* refusing = nullptr;
  for (const MatrixKernel& kernel : table) {
    if (!kernel.rows.admits(request.ielm1)) continue;
    unknown = Unknown::pair;
    if (!kernel.cols.admits(request.ielm2) || (kernel.when && !kernel.when(request.formula))) continue;
    if (kernel.fields.admit(request.in)) {
      check_centre_points(request.ielm1, request.mesh);
      check_centre_points(request.ielm2, request.mesh);
      kernel.fields.check_centre_points(request.in, request.mesh);
      // The request is constant, so the name goes into a copy. It tells a function that serves
      // several rows under which name it runs.
      MatrixRequest chosen = request;
      chosen.kernel = kernel.name;
      return kernel.compute(chosen);
    }
    // The search goes on after a mismatch, since a later row may take the fields: on linear
    // triangles a tensor viscosity passes the single-value rows before it reaches its own. Only
    // the first mismatch is kept for the message.
    if (!refusing) refusing = &kernel;
  }
  if (refusing && refuse) refuse(refusing->name, request.in);
  refuse_matrix(request, unknown);
}

}  // namespace forms

ElementMatrixKinds matriy(const Formula& formula, Discretisation ielm1, Discretisation ielm2,
                          const FormulaInputs& inputs, const FeMesh& mesh, Vector& t, Vector& xm) {
  const forms::MatrixRequest request{formula, ielm1, ielm2, inputs, mesh, t, xm};
  for (const auto& [name, compute] : forms::families) {
    if (!formula.starts_with(name)) continue;
    const ElementMatrixKinds kinds = compute(request);
    if (!inputs.reach) return kinds;
    if (formula.starts_with("MATGRA") && ielm2 == Discretisation::linear && formula.icoord() < 2) {
      // The gradient of the columns, times XMUL and the integral of each row's basis function.
      Vector basis;
      vectos("MASBAS", ielm1, {.xmul = inputs.xmul}, mesh, basis);
      keep_gradient_within_reach(t, xm, ixor_nbpel(ielm1, mesh.disc_table), formula.icoord(), basis, *inputs.reach,
                                 mesh);
    } else if (ielm1 == Discretisation::linear) {
      // Linear rows have three points per triangle, hence the 3. The flag tells whether the
      // off-diagonal terms were stored as those of a symmetric matrix.
      keep_within_reach(t, xm, 3, ixor_nbpel(ielm2, mesh.disc_table), kinds.offdiag_kind == OffDiagonalKind::symmetric,
                        *inputs.reach, mesh);
    }
    return kinds;
  }
  forms::refuse_matrix(request, forms::Unknown::formula);
}

}  // namespace quirval
