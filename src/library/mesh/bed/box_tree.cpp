/*
 * Builds a binary tree over boxes by splitting a list of item numbers in halves, so that each node
 * covers a contiguous range of items_ and the hull of their boxes.
 */
#include "library/mesh/bed/box_tree.h"

#include <algorithm>
#include <numeric>

namespace quirval {

Box hull(const Box& a, const Box& b) {
  return {std::min(a.west, b.west), std::max(a.east, b.east), std::min(a.south, b.south), std::max(a.north, b.north)};
}

BoxTree::BoxTree(std::span<const Box> boxes) : items_(boxes.size()) {
  std::iota(items_.begin(), items_.end(), 0);
  if (!boxes.empty()) build(boxes, 0, static_cast<int>(boxes.size()));
}

/// Halves the items across the longer side of their box.
int BoxTree::build(std::span<const Box> boxes, int first, int end) {
  Node node{.box = boxes[items_[first]], .first = first, .end = end};
  for (int i = first + 1; i < end; ++i) node.box = hull(node.box, boxes[items_[i]]);
  // The node is pushed before its children, so the first child lands at index + 1 and only the
  // second needs recording.
  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back(node);
  if (node.is_leaf()) return index;

  const bool wide = node.box.east - node.box.west >= node.box.north - node.box.south;
  const int middle = std::midpoint(first, end);
  std::ranges::nth_element(items_.begin() + first, items_.begin() + middle, items_.begin() + end, {},
                           [&](int item) { return wide ? boxes[item].west : boxes[item].south; });
  build(boxes, first, middle);
  const int second_child = build(boxes, middle, end);
  // Access goes through the index because the recursive calls may have reallocated nodes_.
  nodes_[index].second_child = second_child;
  return index;
}

}  // namespace quirval
