// A tree of bounding boxes, which finds the items near a place without looking at all of them.
#pragma once

#include <span>
#include <utility>
#include <vector>

namespace quirval {

struct Box {
  double west = 0.0, east = 0.0, south = 0.0, north = 0.0;

  bool meets(const Box& other) const {
    return west <= other.east && other.west <= east && south <= other.north && other.south <= north;
  }
};

/// The smallest box that holds both.
Box hull(const Box& a, const Box& b);

class BoxTree {
 public:
  /// Item i is known by its box.
  explicit BoxTree(std::span<const Box> boxes);

  /// Branch and bound: calls `visit(item)` at least for every item that no box with `bound(box) > limit` encloses, in
  /// the boxes of the lowest bound first. `visit` may lower `limit`.
  template <class Bound, class Visit>
  void search(const Bound& bound, const double& limit, const Visit& visit) const {
    if (!nodes_.empty() && bound(nodes_.front().box) <= limit) descend(0, bound, limit, visit);
  }

 private:
  static constexpr int leaf_size = 8;

  /// The first child of an inner node follows it.
  struct Node {
    Box box;
    int first = 0, end = 0;  ///< its range of `items_`
    int second_child = 0;

    bool is_leaf() const { return end - first <= leaf_size; }
  };

  int build(std::span<const Box> boxes, int first, int end);

  template <class Bound, class Visit>
  void descend(int index, const Bound& bound, const double& limit, const Visit& visit) const {
    const Node& node = nodes_[index];
    if (node.is_leaf()) {
      for (int i = node.first; i < node.end; ++i) visit(items_[i]);
      return;
    }
    std::pair closer{bound(nodes_[index + 1].box), index + 1};
    std::pair farther{bound(nodes_[node.second_child].box), node.second_child};
    if (farther < closer) std::swap(closer, farther);
    if (closer.first <= limit) descend(closer.second, bound, limit, visit);
    if (farther.first <= limit) descend(farther.second, bound, limit, visit);
  }

  std::vector<int> items_;
  std::vector<Node> nodes_;
};

}  // namespace quirval
