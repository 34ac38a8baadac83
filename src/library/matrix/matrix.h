// Builds a matrix from an element formula:
//
//   matrix<"M=M+N">(system, "MATDIF", elm, elm, {.xmul = dt, .u = viscosity, .maskel = mask}, mesh);
//
// The code is "M=N", "M=M+N" or "M=M+TN", where N is the matrix of the formula. A boundary formula takes a mask with
// one value for each boundary element.
#pragma once

#include "library/elements/core/formula.h"
#include "library/matrix/operations.h"

namespace quirval {

/// `matrix` with the operation chosen at run time. Uses the mesh's work record.
void build_matrix(MatrixOperation operation, Matrix& m, const Formula& formula, Discretisation ielm1,
                  Discretisation ielm2, const FormulaInputs& inputs, const FeMesh& mesh);

template <OperationCode code>
void matrix(Matrix& m, const Formula& formula, Discretisation ielm1, Discretisation ielm2, const FormulaInputs& inputs,
            const FeMesh& mesh) {
  static_assert(code.is("M=N") || code.is("M=M+N") || code.is("M=M+TN"));
  build_matrix(matrix_operation<code>(), m, formula, ielm1, ielm2, inputs, mesh);
}

}  // namespace quirval
