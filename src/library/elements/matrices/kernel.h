// What the file of a family of element matrices is written with.
#pragma once

#include "library/elements/core/element_loops.h"
#include "library/elements/matrices/dispatch.h"

namespace quirval::forms {

/// Answers the request with the matrix that `form(cell)` returns for each element. Its type decides the kind.
template <class CellType, class BilinearForm>
ElementMatrixKinds on_every(const MatrixRequest& request, const BilinearForm& form) {
  store_matrices<CellType, true>(request.mesh, request.t, request.xm, form);
  constexpr bool symmetric = decltype(form(std::declval<CellType>()))::Layout::symmetric;
  return {.offdiag_kind = symmetric ? OffDiagonalKind::symmetric : OffDiagonalKind::general};
}

}  // namespace quirval::forms
