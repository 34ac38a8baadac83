// The direct solver, for one matrix or a 2 × 2 block in segment storage.
#pragma once

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/direct/sparse_factors.h"

namespace quirval {

struct FeMesh;

/// Serves one mesh, and keeps the ordering of each kind of system that it meets there. A diagonal term that is all
/// but zero counts as 1, so that the equation of a masked point gives X = B.
class DirectSolver {
 public:
  /// Leaves B as it is, and A too except for those diagonal terms.
  void sd_solve_1(Vector& x, Matrix& a, const Vector& b, bool info, const FeMesh& mesh);

  /// Merges two unknowns of the same discretisation into one system: the points of the second follow the first's.
  void sd_solve_block2(Block& x, const MatrixBlock& a, const Block& b, bool info, const FeMesh& mesh);

 private:
  void sd_fabsg4(const MatrixBlock& a, int points, const FeMesh& mesh);

  std::map<Discretisation, SparseFactors> single_;
  /// A matrix whose links join points that share no segment, with the points that they join.
  struct LinkedFactors {
    std::vector<std::pair<int, int>> pairs;
    SparseFactors factors;
  };
  std::map<Discretisation, LinkedFactors> linked_;
  std::map<Discretisation, SparseFactors> merged_;

  std::vector<double> diagonal_;
  std::vector<double> upper_;  ///< of the merged system
  std::vector<double> lower_;
  std::vector<double> unknown_;
};

}  // namespace quirval
