// Preconditioning by approximate factors A ≈ L·D·U, found element by element or segment by segment.
#pragma once

#include <array>
#include <span>

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/solve.h"
#include "library/solvers/term_cells.h"

namespace quirval {

/// Replaces a matrix with a unit diagonal by its factors: the terms of U and L in the upper and lower halves, and 1/D
/// for each of the `points` on the diagonal.
void decldu(Matrix& matrix, const TermCells& cells, int points);

/// The sweeps of one vector, in place. Transposed, they apply the factors Uᵀ·D·Lᵀ of Aᵀ.
void godwn1(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense);       ///< L⁻¹·X
void goup1(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense);        ///< U⁻¹·X
void puog_single(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense);  ///< U·X
/// U⁻¹·D⁻¹·L⁻¹·X
void downup_single(std::span<double> x, const Matrix& factors, const TermCells& cells, Sense sense);

/// The factors of a system of 1 to 3 unknowns. The couplings between unknowns are left out.
class LduFactors {
 public:
  /// Each of these prepares the factors of `a`, whose diagonal members have unit diagonals.
  void dcpldu(const MatrixBlock& a, int unknowns, const Auxiliary& aux, const FeMesh& mesh);  ///< Crout's
  void gsebe(const MatrixBlock& a, int unknowns, const Auxiliary& aux, const FeMesh& mesh);   ///< A's own terms
  void borrow(const MatrixBlock& a, int unknowns, const Auxiliary& aux, const FeMesh& mesh);  ///< those in `aux`

  /// X = L⁻¹·B, U⁻¹·B, U·B and U⁻¹·D⁻¹·L⁻¹·B. X may be B.
  void godown(Block& x, const Block& b) const { apply(godwn1, x, b, Sense::direct); }
  void goup(Block& x, const Block& b) const { apply(goup1, x, b, Sense::direct); }
  void puog(Block& x, const Block& b) const { apply(puog_single, x, b, Sense::direct); }
  void downup(Block& x, const Block& b, Sense sense = Sense::direct) const { apply(downup_single, x, b, sense); }

 private:
  int copy_diagonal_members(const char* routine, const MatrixBlock& a, int unknowns, const Auxiliary& aux);
  void apply(decltype(godwn1)& sweep, Block& x, const Block& b, Sense sense) const;

  std::array<Matrix, 3> own_;
  std::array<const Matrix*, 3> of_unknown_{};
  const FeMesh* mesh_ = nullptr;
};

}  // namespace quirval
