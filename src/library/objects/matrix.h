// The matrix record. What is done with it is in library/matrix.
#pragma once

#include <string>
#include <vector>

#include "library/objects/block.h"
#include "library/objects/vector.h"

namespace quirval {

enum class StorageMode { by_element = 1, by_segment = 3 };

enum class ProductOption { ordinary = 1, frontal = 2 };

/// The user's choice of how matrices are held and multiplied.
struct MatrixStorage {
  StorageMode mode = StorageMode::by_element;
  ProductOption product = ProductOption::ordinary;
};

/// The values of a diagonal are read only when it is `general`. An enumerator's value is its letter in messages.
enum class DiagonalKind : char { undefined = '?', general = 'Q', identity = 'I', zero = '0' };

/// One `symmetric` term serves both (i, j) and (j, i).
enum class OffDiagonalKind : char { undefined = '?', general = 'Q', symmetric = 'S', zero = '0' };

/// A coupling of two points that share no element, such as those that a weir joins: the terms (first, second) and
/// (second, first).
struct MatrixLink {
  int first = 0, second = 0;
  double forward = 0.0, backward = 0.0;
};

/// A sparse matrix that couples the points of two discretisations.
struct Matrix : FeObject {
  Discretisation elmlin = Discretisation::none;  ///< of the rows
  Discretisation elmcol = Discretisation::none;  ///< of the columns
  StorageMode storage_mode = StorageMode::by_element;
  ProductOption product_opt = ProductOption::ordinary;
  DiagonalKind diag_kind = DiagonalKind::undefined;
  OffDiagonalKind offdiag_kind = OffDiagonalKind::undefined;

  /// Assembled: one value for each point of the discretisation that has fewer.
  Vector diag;
  /// By element: `offdiag(element, term)`. By segment: one column with the terms (first end, second end) of all
  /// segments, followed, unless the matrix is symmetric, by the terms (second end, first end).
  Vector offdiag;
  /// Couplings that the mesh's storage cannot hold. The products of the iterative solvers and the direct solver of a
  /// single matrix take them: who adds them removes them once the system is solved.
  std::vector<MatrixLink> links;
};

using MatrixBlock = BlockOf<Matrix>;

/// The size and the number of columns of `Matrix::offdiag`.
int ixor_dim1_ext(Discretisation rows, Discretisation columns, StorageMode mode, OffDiagonalKind kind,
                  const DiscTable& table);
int ixor_dim2_ext(Discretisation rows, Discretisation columns, StorageMode mode, OffDiagonalKind kind,
                  const DiscTable& table);

/// A matrix with room for terms of the given kinds. Its own kinds stay undefined until something fills it.
Matrix new_matrix(const std::string& name, Discretisation rows, Discretisation columns, MatrixStorage storage,
                  const DiscTable& table, DiagonalKind diagonal = DiagonalKind::general,
                  OffDiagonalKind off_diagonal = OffDiagonalKind::general);

}  // namespace quirval
