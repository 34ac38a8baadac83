// Where the direct solver's factors have entries.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "library/solvers/direct/segment_graph.h"

namespace quirval {

/// The pattern of U in L·D·U, with rows and columns numbered in their order of elimination. L has the pattern of Uᵀ.
///
/// A *supernode* is a run of rows each of which has the columns of the one before, less the first. They share one list
/// of columns, which starts with the rows themselves.
struct FactorPattern {
  /// Where the two terms of a segment lie among the values.
  struct Placement {
    std::size_t slot = 0;
    bool reversed = false;  ///< the second end goes first, so the term (first end, second end) belongs to L
  };

  std::vector<int> perm;                  ///< the point of each row
  std::vector<int> supernode_of;          ///< of each row
  std::vector<int> first_row;             ///< of each supernode, and one more entry for the end
  std::vector<std::size_t> column_start;  ///< of each supernode in `columns`, and one more
  std::vector<int> columns;
  std::vector<std::size_t> row_start;  ///< of each row among the values, its diagonal first, and one more
  std::vector<Placement> placements;   ///< of each segment

  int rows() const { return static_cast<int>(perm.size()); }
  int supernodes() const { return static_cast<int>(first_row.size()) - 1; }
  int width(int supernode) const { return first_row[supernode + 1] - first_row[supernode]; }
  std::span<const int> columns_of(int supernode) const {
    return {columns.data() + column_start[supernode], columns.data() + column_start[supernode + 1]};
  }
  /// Adding a position in the supernode's list of columns gives the slot of that entry of its row `r`.
  std::size_t origin(int supernode, int r) const { return row_start[first_row[supernode] + r] - r; }
  /// Entries of U above the diagonal.
  std::size_t entries() const { return row_start.back() - perm.size(); }
};

/// Orders the points and finds the fill.
FactorPattern dss_symbolic(int points, SegmentEnds segments);

}  // namespace quirval
