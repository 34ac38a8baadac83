// How a request for element matrices finds its kernel: each family of formulas has a table of them.
#pragma once

#include <span>
#include <string_view>

#include "library/elements/core/accepted_fields.h"
#include "library/elements/matrices/element_matrices.h"

namespace quirval::forms {

/// The arguments of `matriy`.
struct MatrixRequest {
  const Formula& formula;
  Discretisation ielm1;
  Discretisation ielm2;
  const FormulaInputs& in;
  const FeMesh& mesh;
  Vector& t;
  Vector& xm;
  std::string_view kernel{};  ///< the name of the kernel that answers, once it is chosen
};

/// One row of a dispatch table. The rows of one kernel differ in their fields.
struct MatrixKernel {
  std::string_view name;
  Accepted rows;
  Accepted cols;
  ElementMatrixKinds (*compute)(const MatrixRequest&);
  AcceptedFields fields{};
  bool (*when)(const Formula&) = nullptr;  ///< a further condition, on the options
};

/// Says why the named kernel cannot take the fields, and stops.
using FieldRefusal = void (*)(std::string_view kernel, const FormulaInputs& inputs);

/// Runs the first row that suits the pair, the options and the fields. If only the fields are at fault, `refuse` is
/// called for the first row that suits the rest; otherwise the run stops with "MATRIX NOT IMPLEMENTED".
ElementMatrixKinds dispatch(std::span<const MatrixKernel> table, const MatrixRequest& request,
                            FieldRefusal refuse = nullptr);

// The families, each in the file that holds its forms and its table.
ElementMatrixKinds mass_matrices(const MatrixRequest& request);              ///< "MATMAS"
ElementMatrixKinds weighted_mass_matrices(const MatrixRequest& request);     ///< "FMATMA"
ElementMatrixKinds lumped_mass_matrices(const MatrixRequest& request);       ///< "MSLUMP"
ElementMatrixKinds advection_matrices(const MatrixRequest& request);         ///< "MATVGR"
ElementMatrixKinds streamline_matrices(const MatrixRequest& request);        ///< "MAUGUG"
ElementMatrixKinds gradient_matrices(const MatrixRequest& request);          ///< "MATGRA"
ElementMatrixKinds divergence_matrices(const MatrixRequest& request);        ///< "MATFGR"
ElementMatrixKinds product_gradient_matrices(const MatrixRequest& request);  ///< "MATGRF"
ElementMatrixKinds upwind_gradient_matrices(const MatrixRequest& request);   ///< "MATUGH"
ElementMatrixKinds diffusion_matrices(const MatrixRequest& request);         ///< "MATDIF"
ElementMatrixKinds supg_matrices(const MatrixRequest& request);              ///< "MASUPG"
ElementMatrixKinds shear_matrices(const MatrixRequest& request);             ///< "MATFGUG"
ElementMatrixKinds distributive_matrices(const MatrixRequest& request);      ///< "MAMURD"
ElementMatrixKinds boussinesq_matrices(const MatrixRequest& request);        ///< "FFBT"

}  // namespace quirval::forms
