// Preconditionings that transform the system itself before the method runs.
#pragma once

#include <array>

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/work_blocks.h"

namespace quirval {

struct FeMesh;

/// A·X = B with 1 to 3 unknowns.
struct EquationSystem {
  Block& x;
  MatrixBlock& a;
  Block& b;

  int unknowns() const { return x.size(); }
  /// The matrix that couples unknown j into equation i.
  Matrix& member(int i, int j) const { return a[i * unknowns() + j]; }
};

/// Replaces A by D·A·D, with one vector of D for each unknown. Diagonal members keep their symmetry.
void scale_members(const EquationSystem& system, const Block& d, const FeMesh& mesh);

/// Gives the system a unit diagonal, as the preconditioning code asks, and later turns its solution back.
///
/// - Diagonal: (D·A·D)·(D⁻¹·X) = D·B, with D = diag(A)^(−½).
/// - Block-diagonal: at each point, the diagonal terms of all members form a small matrix L·P·U. The system first
///   becomes (L⁻¹·A·U⁻¹)·(U·X) = L⁻¹·B, and is then scaled with D = P^(−½).
class Scaling {
 public:
  Scaling(const EquationSystem& system, int precond_code, const FeMesh& mesh, WorkBlocks& work);

  /// Turns X back. A and B stay as they are.
  void restore_unknowns() const;

 private:
  void precdt(int precond_code);
  void prebdt(WorkBlocks& work);
  void factorise_point(int point);
  void um1x() const;
  void mark_unit_diagonals() const;
  /// At every point, the term (i, j) of L or of U.
  Vector& ratio(int i, int j) const { return (*ratios_[i])[j]; }

  EquationSystem system_;
  const FeMesh& mesh_;
  Block* d_ = nullptr;
  std::array<Block*, 3> ratios_{};
};

}  // namespace quirval
