// The loops that evaluate a form on every element and store its terms.
//
// Each is flattened into one function, in which the polynomials of the form dissolve into plain arithmetic.
#pragma once

#include "library/elements/core/cells.h"

namespace quirval::forms {

/// Gives an array of element values room for the given rows and columns. It never shrinks.
inline void make_room(Vector& values, int elements, int columns) {
  if (values.size() < elements || values.columns() < columns)
    values.reshape(std::max(values.size(), elements), std::max(values.columns(), columns));
}

/// w(e, i) = value i of the `LocalVector` that `form(cell)` returns for element e.
template <class CellType, class LinearForm>
[[gnu::flatten]] void store_vectors(const FeMesh& mesh, Vector& w, const LinearForm& form) {
  using Local = decltype(form(std::declval<CellType>()));
  const int elements = CellType::count(mesh);
  make_room(w, elements, Local::size);
#pragma GCC ivdep
  for (int e = 0; e < elements; ++e) {
    const Local local = form(CellType(mesh, e));
    unrolled<Local::size>([&](int i) { w(e, i) = local[i]; });
  }
}

/// Stores the `LocalMatrix` that `form(cell)` returns for each element: its diagonal in `t`, if it is wanted, and
/// the other terms in `xm`.
template <class CellType, bool with_diagonal, class BilinearForm>
[[gnu::flatten]] void store_matrices(const FeMesh& mesh, Vector& t, Vector& xm, const BilinearForm& form) {
  using Local = decltype(form(std::declval<CellType>()));
  using Layout = typename Local::Layout;
  const int elements = CellType::count(mesh);
  if (with_diagonal) make_room(t, elements, Layout::diagonals);
  xm.reshape(elements, Layout::terms);
#pragma GCC ivdep
  for (int e = 0; e < elements; ++e) {
    const Local local = form(CellType(mesh, e));
    if (with_diagonal) unrolled<Layout::diagonals>([&](int i) { t(e, i) = local(i, i); });
    unrolled<Local::size>([&](int k) {
      const int i = k / Layout::cols, j = k % Layout::cols;
      if (Layout::symmetric ? i < j : i != j) xm(e, Layout::term(i, j)) = local(i, j);
    });
  }
}

}  // namespace quirval::forms
