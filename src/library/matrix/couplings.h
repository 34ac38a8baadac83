// The off-diagonal terms of a matrix in a form that hides its storage.
//
// Both storages hold runs of point pairs with a term for each direction: one run for each pair of local points when
// stored by element; one run of segments, and for a rectangular matrix a second that has one direction only.
#pragma once

#include <array>
#include <span>

#include "library/mesh/mesh.h"
#include "library/objects/matrix.h"

namespace quirval {

template <class Value>
struct CouplingRun {
  std::span<const int> first = {};
  std::span<const int> second = {};
  std::span<Value> forward = {};   ///< the terms (first, second); empty if the matrix has none
  std::span<Value> backward = {};  ///< the terms (second, first); the same array in a symmetric matrix

  CouplingRun transposed() const { return {first, second, backward, forward}; }
};

template <class Value>
struct CouplingRuns {
  std::array<CouplingRun<Value>, 15> runs = {};
  int count = 0;

  const CouplingRun<Value>* begin() const { return runs.data(); }
  const CouplingRun<Value>* end() const { return runs.data() + count; }
};

/// No runs for the kind `zero`. A matrix and its transpose have the same runs in the same order.
CouplingRuns<double> coupling_runs(Matrix& matrix, const FeMesh& mesh);
CouplingRuns<const double> coupling_runs(const Matrix& matrix, const FeMesh& mesh);

/// The connectivity of the elements on which `elm` lives: those of the mesh, or those of its boundary.
const IntVector& connectivity_of(Discretisation elm, const FeMesh& mesh);

inline bool lives_on_boundary(Discretisation elm, const FeMesh& mesh) { return dimens(elm) != dimens(mesh.elm); }

/// The local points of an element matrix, and where its terms are stored.
struct ElementShape {
  int rows = 0;
  int columns = 0;
  bool symmetric = false;

  bool has(int i, int j) const { return i < rows && j < columns; }
  int term(int i, int j) const;
};

ElementShape element_shape(const Matrix& matrix, const FeMesh& mesh);

/// Gives the diagonal or the off-diagonal terms that kind, with room for their values, which are left undefined.
void shape_diagonal(Matrix& matrix, DiagonalKind kind, const FeMesh& mesh);
void shape_off_diagonal(Matrix& matrix, OffDiagonalKind kind, const FeMesh& mesh);

/// Writes out an identity or a zero diagonal, so that it can be changed point by point.
void store_diagonal(Matrix& matrix, const FeMesh& mesh);

}  // namespace quirval
