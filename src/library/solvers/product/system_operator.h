// The product by the matrix of a system, as the iterative methods use it.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "library/objects/block.h"
#include "library/objects/matrix.h"
#include "library/solvers/product/sliced_matrix.h"
#include "library/solvers/term_cells.h"

namespace quirval {

/// Holds the members of a system in the form whose products are fastest. It serves one mesh.
class SystemOperator {
 public:
  /// Takes the 1, 4 or 9 members, which must stay as they are while products are made. Transposed products must be
  /// asked for here.
  void prepare(const MatrixBlock& a, const FeMesh& mesh, bool with_transpose);

  /// X = A·Y, or Aᵀ·Y for the transpose of the whole system, completed at the interfaces. X and Y are distinct.
  void matrbl(Block& x, const Block& y, Sense sense = Sense::direct) const;

  /// X = A·Y. Returns Y·A·Y.
  double product_and_energy(Block& x, const Block& y) const;

 private:
  enum class Form { sliced, segment_sweep, member_by_member };

  void pack_single(bool with_transpose);
  void gather_into_segments();
  void multiply_members(Block& x, const Block& y, Sense sense) const;
  void add_links(Block& x, const Block& y, Sense sense) const;

  const FeMesh* mesh_ = nullptr;
  std::vector<const Matrix*> members_;
  /// The members that hold links, by their row and column in the system.
  struct Linked {
    int row = 0, column = 0;
    const std::vector<MatrixLink>* links = nullptr;
  };
  std::vector<Linked> linked_;
  Form form_ = Form::member_by_member;

  std::map<std::pair<Discretisation, StorageMode>, SlicedPattern> patterns_;
  SlicedMatrix sliced_;
  SlicedMatrix sliced_transpose_;
  std::array<Matrix, 9> by_segment_;  ///< the members that came stored by element
};

}  // namespace quirval
