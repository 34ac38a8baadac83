// Row sums of a matrix, and smoothing by the mass matrix.
#pragma once

#include "library/elements/core/formula.h"
#include "library/objects/matrix.h"

namespace quirval {

struct FeMesh;

/// diag(i) = xmul · Σⱼ a(i, j). `diag` takes the discretisation of the square matrix `a`.
void lump(Vector& diag, const Matrix& a, const FeMesh& mesh, double xmul = 1.0);

/// Moves that share of each row to the diagonal, unless it is 0.001 or less. `row_sums` is overwritten.
void lump_partly(Matrix& mass, double share, Vector& row_sums, const FeMesh& mesh);

/// What `mass_smoothing` keeps between its passes. It starts empty and takes the room that it needs.
struct SmoothingWorkspace {
  Matrix am = {};
  Vector product = {};
  Vector inverse_mass = {};
};

/// The matrix whose rows weight the neighbours.
struct SmoothingWeights {
  Formula formula = "MATMAS";
  FormulaInputs inputs = {};
  bool build = true;  ///< false: the workspace already holds the matrix
};

/// Replaces the field, `passes` times, by M·field / lump(M). A point whose elements are all masked gets 0.
void mass_smoothing(Vector& field, int passes, const FeMesh& mesh, SmoothingWorkspace& work,
                    const SmoothingWeights& weights = {});

}  // namespace quirval
