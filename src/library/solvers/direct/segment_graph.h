// The structure of a matrix in segment storage, as a graph.
#pragma once

#include <span>
#include <vector>

namespace quirval {

/// The two end points of every segment, in either order.
struct SegmentEnds {
  std::span<const int> first;
  std::span<const int> second;

  int size() const { return static_cast<int>(first.size()); }
};

/// Compressed rows without their diagonal: the neighbours of every point, in increasing order.
struct SegmentGraph {
  std::vector<int> start;  ///< where each point's neighbours begin, and one more entry for the end
  std::vector<int> neighbours;

  int points() const { return static_cast<int>(start.size()) - 1; }
  std::span<const int> around(int point) const {
    return {neighbours.data() + start[point], neighbours.data() + start[point + 1]};
  }
};

/// Stops if two segments join the same points.
SegmentGraph dss_segment_to_rows(int points, SegmentEnds segments);

}  // namespace quirval
