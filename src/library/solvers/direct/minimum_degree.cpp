#include "library/solvers/direct/minimum_degree.h"

#include <algorithm>
#include <cstdint>

namespace quirval {
namespace {

constexpr int none = -1;

/// For each degree, a doubly linked list of the points that have it. Points enter at the front.
class DegreeLists {
 public:
  explicit DegreeLists(int points) : head_(points + 1, none), entries_(points) {}

  void insert(int point, int degree) {
    entries_[point] = {.degree = degree, .previous = none, .next = head_[degree]};
    if (head_[degree] != none) entries_[head_[degree]].previous = point;
    head_[degree] = point;
    lowest_ = std::min(lowest_, degree);
  }

  /// Does nothing for a point that is in no list.
  void remove(int point) {
    const auto [degree, previous, next] = entries_[point];
    if (degree == none) return;
    (previous == none ? head_[degree] : entries_[previous].next) = next;
    if (next != none) entries_[next].previous = previous;
    entries_[point].degree = none;
  }

  int lowest_degree() {
    while (head_[lowest_] == none) ++lowest_;
    return lowest_;
  }
  int front(int degree) const { return head_[degree]; }

 private:
  struct Entry {
    int degree = none;
    int previous = none;
    int next = none;
  };

  std::vector<int> head_;
  std::vector<Entry> entries_;
  int lowest_ = 1;
};

/// Minimum degree on the element model. An eliminated point becomes an *element*: it stands for the clique of its
/// remaining neighbours, its *boundary*, so the fill is never written out. A degree counts the point itself.
class MinimumDegree {
 public:
  explicit MinimumDegree(const SegmentGraph& graph);
  std::vector<int> run();

 private:
  /// What is known of the degree of a point on the boundary of the newest element.
  enum class Role {
    ordinary,   ///< it has to be counted
    prototype,  ///< it follows from the sizes of the point's only two elements
    follower,   ///< it is no lower than a prototype's, so the point waits outside the degree lists
  };

  struct Node {
    std::int64_t mark = 0;  ///< the tag of the last visit
    bool eliminated = false;
    Role role = Role::ordinary;
    int boundary_size = 0;
    int shared = 0;  ///< for an element that has a prototype: its points on the newest boundary
  };

  /// Cell i heads the list of node i: the elements and then the neighbours of a point, or the boundary of an element.
  /// No cell is made after the start: those that leave a list are used again.
  struct Cell {
    int node = none;
    int next = none;
  };

  void push_front(int list, int cell, int node);
  void append_to_boundary(int cell);
  void eliminate(int point);
  void form_element(int element);
  void purge_boundary(int element);
  int purge(int point, std::int64_t tag);
  Role classify(int point);
  void update_degrees(int element);
  void count_degree(int point, int element, std::int64_t tag);

  std::vector<Node> nodes_;
  std::vector<Cell> cells_;
  DegreeLists degrees_;
  std::vector<int> order_;
  int tail_ = none;  ///< the last cell of the newest boundary
};

MinimumDegree::MinimumDegree(const SegmentGraph& graph)
    : nodes_(graph.points()), cells_(graph.points() + graph.neighbours.size()), degrees_(graph.points()) {
  int free_cell = graph.points();
  for (int point = 0; point < graph.points(); ++point) {
    for (const int neighbour : graph.around(point)) push_front(point, free_cell++, neighbour);
    degrees_.insert(point, 1 + static_cast<int>(graph.around(point).size()));
  }
  order_.reserve(nodes_.size());
}

std::vector<int> MinimumDegree::run() {
  std::int64_t tag = 0;
  while (order_.size() < nodes_.size()) {
    const int degree = degrees_.lowest_degree();
    const int element = degrees_.front(degree);
    degrees_.remove(element);
    eliminate(element);

    // Each boundary point gets a tag of its own below the element's, with which its neighbours are counted once.
    tag += degree - 1;
    nodes_[element].mark = tag;
    nodes_[element].boundary_size = degree - 1;
    form_element(element);
    purge_boundary(element);
    update_degrees(element);
  }
  return std::move(order_);
}

void MinimumDegree::push_front(int list, int cell, int node) {
  cells_[cell] = {.node = node, .next = cells_[list].next};
  cells_[list].next = cell;
}

void MinimumDegree::append_to_boundary(int cell) {
  cells_[tail_].next = cell;
  tail_ = cell;
}

void MinimumDegree::eliminate(int point) {
  nodes_[point].eliminated = true;
  order_.push_back(point);
}

/// Gathers the neighbours of the point, and the boundaries of its elements, which it absorbs.
void MinimumDegree::form_element(int element) {
  const std::int64_t tag = nodes_[element].mark;
  tail_ = element;
  for (int cell = cells_[element].next, next = none; cell != none; cell = next) {
    next = cells_[cell].next;
    const int neighbour = cells_[cell].node;
    nodes_[neighbour].mark = tag;
    if (!nodes_[neighbour].eliminated) {
      append_to_boundary(cell);
      continue;
    }
    int member = cells_[neighbour].next;
    for (int k = 0; k < nodes_[neighbour].boundary_size; ++k, member = cells_[member].next) {
      Node& point = nodes_[cells_[member].node];
      if (point.mark >= tag) continue;
      point.mark = tag;
      append_to_boundary(member);
    }
  }
  cells_[tail_].next = none;
}

/// In the list of each boundary point, the element takes the place of all that it covers. A point with no other
/// neighbour causes no fill and is eliminated at once. Prototypes go last: their degrees need the others' counts.
void MinimumDegree::purge_boundary(int element) {
  int previous = element;
  for (int left = nodes_[element].boundary_size; left > 0; --left) {
    const int cell = cells_[previous].next;
    const int point = cells_[cell].node;
    degrees_.remove(point);
    const int free_cell = purge(point, nodes_[element].mark);
    if (cells_[point].next == none) {
      cells_[previous].next = cells_[cell].next;
      --nodes_[element].boundary_size;
      eliminate(point);
      continue;
    }
    nodes_[point].role = classify(point);
    if (nodes_[point].role == Role::prototype) {
      append_to_boundary(cell);
      cells_[previous].next = cells_[cell].next;
    } else {
      previous = cell;
    }
    push_front(point, free_cell, element);
  }
  cells_[tail_].next = none;
}

/// Unlinks the nodes that carry the tag, of which there is always one. Returns the last cell that it frees.
int MinimumDegree::purge(int point, std::int64_t tag) {
  int freed = none;
  for (int previous = point, cell = cells_[point].next; cell != none; cell = cells_[previous].next) {
    if (nodes_[cells_[cell].node].mark >= tag) {
      cells_[previous].next = cells_[cell].next;
      freed = cell;
    } else {
      previous = cell;
    }
  }
  return freed;
}

MinimumDegree::Role MinimumDegree::classify(int point) {
  const Cell& first = cells_[cells_[point].next];
  Node& other = nodes_[first.node];
  if (first.next != none || !other.eliminated) return Role::ordinary;
  return ++other.shared == 1 ? Role::prototype : Role::follower;
}

void MinimumDegree::update_degrees(int element) {
  const int size = nodes_[element].boundary_size;
  std::int64_t tag = nodes_[element].mark - size;
  for (int k = 0, cell = cells_[element].next; k < size; ++k, cell = cells_[cell].next) {
    const int point = cells_[cell].node;
    if (nodes_[point].role == Role::ordinary) {
      count_degree(point, element, ++tag);
    } else if (nodes_[point].role == Role::prototype) {
      const int second_cell = cells_[cells_[point].next].next;
      Node& other = nodes_[cells_[second_cell].node];
      degrees_.insert(point, size + other.boundary_size - other.shared);
      other.shared = 0;
    }
  }
}

/// A point that lies on an element with a prototype has all the prototype's neighbours, and so follows it.
void MinimumDegree::count_degree(int point, int element, std::int64_t tag) {
  int degree = nodes_[element].boundary_size;
  bool outmatched = false;
  const auto count = [&](Node& neighbour) {
    if (neighbour.mark >= tag) return;
    neighbour.mark = tag;
    ++degree;
  };
  for (int cell = cells_[cells_[point].next].next; cell != none; cell = cells_[cell].next) {
    Node& other = nodes_[cells_[cell].node];
    if (!other.eliminated) {
      count(other);
    } else if (other.shared > 0) {
      ++other.shared;
      outmatched = true;
    } else if (!outmatched) {
      int member = cells_[cells_[cell].node].next;
      for (int k = 0; k < other.boundary_size; ++k, member = cells_[member].next) count(nodes_[cells_[member].node]);
    }
  }
  if (!outmatched) degrees_.insert(point, degree);
}

}  // namespace

std::vector<int> dss_ordering(const SegmentGraph& graph) { return MinimumDegree(graph).run(); }

}  // namespace quirval
