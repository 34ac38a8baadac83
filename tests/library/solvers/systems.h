// Linear systems for the tests: assembled densely from textbook formulas, and laid out in either storage by hand.
#pragma once

#include <functional>

#include "dense.h"
#include "library/mesh/mesh.h"
#include "library/objects/matrix.h"
#include "library/solvers/solver_options.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {

inline constexpr StorageMode both_storages[] = {StorageMode::by_element, StorageMode::by_segment};

/// The term (i, j) of an element's matrix.
using ElementTerms = std::function<double(int element, int i, int j)>;

/// The same matrix in two forms.
struct TestMatrix {
  Matrix stored;
  Dense dense;
};

struct Shape {
  StorageMode storage = StorageMode::by_segment;
  bool symmetric = false;
  Discretisation rows = Discretisation::linear;
  Discretisation columns = rows;
};

/// Calls `terms` once for each term; for a symmetric shape, only with i ≤ j.
TestMatrix assemble(const FeMesh& mesh, const Shape& shape, const ElementTerms& terms);

/// The weights of the mass matrix, the diffusion matrix and the advection matrix of the velocity (1, 0.5).
struct Equation {
  double mass = 0.0;
  double diffusion = 0.0;
  double advection = 0.0;
};

/// On linear or quasi-bubble triangles.
TestMatrix assemble(const FeMesh& mesh, StorageMode storage, const Equation& equation,
                    Discretisation elm = Discretisation::linear);

Vector field(const FeMesh& mesh, Discretisation elm, const Values& values);

inline FeMesh unit_square(int cells, Discretisation elm = Discretisation::linear) {
  return rectangle_mesh({.nx = cells, .ny = cells, .dx = 1.0 / cells, .dy = 1.0 / cells}, {.elm = elm});
}

inline FeMesh irregular_square(int cells) {
  return rectangle_mesh(
      {.nx = cells, .ny = cells, .dx = 1.0 / cells, .dy = 1.0 / cells, .jitter = 0.2, .shuffle = true});
}

inline Values values_of(const Vector& vector) { return {vector.begin(), vector.end()}; }

inline SolverOptions tight(int method, int precond_code, int krylov_dimension = 3) {
  return {.solver_choice = SolverChoice{method},
          .max_iterations = 1000,
          .precond_code = precond_code,
          .krylov_dimension = krylov_dimension,
          .accuracy = 1e-12};
}

}  // namespace quirval::test
