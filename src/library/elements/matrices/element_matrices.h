// Element matrices by formula name.
#pragma once

#include "library/elements/core/formula.h"
#include "library/objects/matrix.h"

namespace quirval {

struct FeMesh;

/// What `matriy` says of the terms that it has written.
struct ElementMatrixKinds {
  DiagonalKind diag_kind = DiagonalKind::general;
  OffDiagonalKind offdiag_kind = OffDiagonalKind::general;
  bool lego = true;  ///< false when `t` was not written and the diagonal is zero: "MAMURD" with "PSI"
};

/// Computes the matrix of `formula` on every element, with rows of `ielm1` and columns of `ielm2`. A boundary
/// discretisation takes the boundary elements. The mask of `inputs` is left to the caller.
///
/// Term (i, i) of element e goes to `t(e, i)`, which is enlarged if need be. Term (i, j) goes to
/// `xm(e, TermLayout::term(i, j))`, and `xm` is reshaped to exactly the elements and terms written.
/// A formula, a pair or a field that is not provided for stops the run before anything is written.
ElementMatrixKinds matriy(const Formula& formula, Discretisation ielm1, Discretisation ielm2,
                          const FormulaInputs& inputs, const FeMesh& mesh, Vector& t, Vector& xm);

}  // namespace quirval
