/*
 * Finds where the factors have entries before any value is known. The points are ordered first,
 * then the rows are built in order of elimination, and last each segment is given its slot. Rows
 * must be added from 0 upwards without gaps, because each takes its fill from supernodes that are
 * already closed. Neighbouring rows with matching columns are joined as they arrive, so columns
 * are stored once for each supernode.
 */
#include "library/solvers/direct/factor_pattern.h"

#include <algorithm>

#include "library/solvers/direct/minimum_degree.h"

namespace quirval {
namespace {

constexpr int none = -1;

/// Builds the rows in turn. Row k has the columns of the matrix beyond k, and those of every supernode whose first
/// column outside itself is k: its *children*. Later rows inherit them through k.
class PatternBuilder {
 public:
  // `pattern` must already have its `perm` and the leading zeros of its start arrays.
  PatternBuilder(const SegmentGraph& graph, std::span<const int> invperm, FactorPattern& pattern)
      : graph_(graph),
        invperm_(invperm),
        pattern_(pattern),
        listed_in_(graph.points(), none),
        first_child_(graph.points(), none) {}

  void add_row(int row) {
    if (!continues_supernode(row)) open_supernode(row);
    const int last = pattern_.supernodes() - 1;
    pattern_.supernode_of.push_back(last);
    // This must precede the increment below: the width still counts only the earlier rows, so the
    // diagonal is included. A supernode of 5 columns gives rows of 5, 4 and 3 entries.
    pattern_.row_start.push_back(pattern_.row_start.back() + outer_columns(last).size());
    ++pattern_.first_row.back();
  }

 private:
  std::span<const int> outer_columns(int supernode) const {
    return pattern_.columns_of(supernode).subspan(pattern_.width(supernode));
  }

  // May visit a column more than once. Neighbours eliminated earlier are skipped, as their effect
  // arrives through the children.
  template <class Visit>
  void for_each_column(int row, Visit visit) const {
    visit(row);
    for (const int neighbour : graph_.around(pattern_.perm[row]))
      if (invperm_[neighbour] > row) visit(invperm_[neighbour]);
    for (int child = first_child_[row]; child != none; child = next_sibling_[child])
      for (const int column : outer_columns(child)) visit(column);
  }

  bool continues_supernode(int row) const {
    // Without this, row 0 would pass as covered: with no supernode yet, the index compared is -1,
    // which equals `none`.
    if (row == 0) return false;
    bool covered = true;
    for_each_column(row, [&](int column) { covered = covered && listed_in_[column] == pattern_.supernodes() - 1; });
    return covered;
  }

  // Only the row of the first outer column inherits directly. A supernode without outer columns
  // has no heir.
  void hand_to_parent(int supernode) {
    const std::span<const int> outer = outer_columns(supernode);
    if (outer.empty()) return;
    next_sibling_[supernode] = first_child_[outer.front()];
    first_child_[outer.front()] = supernode;
  }

  void open_supernode(int row) {
    const int supernode = pattern_.supernodes();
    // The previous supernode gets its final width only now, so its outer columns cannot be handed
    // on earlier.
    if (supernode > 0) hand_to_parent(supernode - 1);
    found_.clear();
    for_each_column(row, [&](int column) {
      if (listed_in_[column] != supernode) found_.push_back(column);
      listed_in_[column] = supernode;
    });
    // Sorting puts the supernode's own rows first and allows the binary search in `slot_of`.
    std::ranges::sort(found_);
    pattern_.columns.insert(pattern_.columns.end(), found_.begin(), found_.end());
    pattern_.column_start.push_back(pattern_.columns.size());
    pattern_.first_row.push_back(row);
    next_sibling_.push_back(none);
  }

  const SegmentGraph& graph_;
  std::span<const int> invperm_;
  FactorPattern& pattern_;
  std::vector<int> listed_in_;  ///< for each column, the last supernode that has it
  std::vector<int> first_child_;
  std::vector<int> next_sibling_;
  std::vector<int> found_;
};

// The column must belong to the row, or the search lands on another entry. Take rows 4 and 5 with
// columns 4, 5, 7, 9 and values from slot 20: row 5 starts at 24, its origin is 23, and column 7
// at position 2 gives slot 25.
std::size_t slot_of(const FactorPattern& pattern, int row, int column) {
  const int supernode = pattern.supernode_of[row];
  const std::span<const int> columns = pattern.columns_of(supernode);
  return pattern.origin(supernode, row - pattern.first_row[supernode]) +
         (std::ranges::lower_bound(columns, column) - columns.begin());
}

}  // namespace

FactorPattern dss_symbolic(int points, SegmentEnds segments) {
  const SegmentGraph graph = dss_segment_to_rows(points, segments);
  FactorPattern pattern;
  pattern.perm = dss_ordering(graph);
  pattern.first_row = {0};
  pattern.column_start = pattern.row_start = {0};

  std::vector<int> invperm(points);
  for (int row = 0; row < points; ++row) invperm[pattern.perm[row]] = row;
  PatternBuilder builder(graph, invperm, pattern);
  for (int row = 0; row < points; ++row) builder.add_row(row);

  pattern.placements.reserve(segments.size());
  for (int s = 0; s < segments.size(); ++s) {
    const int first = invperm[segments.first[s]];
    const int second = invperm[segments.second[s]];
    // U holds the entry whose row is eliminated first. A segment with ends in rows 6 and 2 gets
    // the slot of (2, 6) and is marked as reversed.
    pattern.placements.push_back(
        {.slot = slot_of(pattern, std::min(first, second), std::max(first, second)), .reversed = second < first});
  }
  return pattern;
}

}  // namespace quirval
