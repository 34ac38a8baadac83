/*
 * Turns a list of segments into compressed rows by a counting sort, entering each segment under
 * both of its ends, then orders the neighbours of each point.
 */
#include "library/solvers/direct/segment_graph.h"

#include <algorithm>
#include <numeric>

#include "frame/stop.h"

namespace quirval {

SegmentGraph dss_segment_to_rows(int points, SegmentEnds segments) {
  SegmentGraph graph{.start = std::vector<int>(points + 1), .neighbours = std::vector<int>(2 * segments.first.size())};
  for (int s = 0; s < segments.size(); ++s) {
    // Counted one entry late, so that the running sum turns counts into row beginnings: for 3
    // points and segments 0-1 and 2-1, 0 1 2 1 becomes 0 1 3 4.
    ++graph.start[segments.first[s] + 1];
    ++graph.start[segments.second[s] + 1];
  }
  std::partial_sum(graph.start.begin(), graph.start.end(), graph.start.begin());

  std::vector<int> next_free = graph.start;
  for (int s = 0; s < segments.size(); ++s) {
    graph.neighbours[next_free[segments.first[s]]++] = segments.second[s];
    graph.neighbours[next_free[segments.second[s]]++] = segments.first[s];
  }

  for (int point = 0; point < points; ++point) {
    const auto begin = graph.neighbours.begin() + graph.start[point];
    const auto end = graph.neighbours.begin() + graph.start[point + 1];
    std::sort(begin, end);
    // Once sorted, equal neighbours lie side by side.
    if (const auto twice = std::adjacent_find(begin, end); twice != end)
      fail({.fr = "SD_SOLVE_1 : SEGMENT EN DOUBLE ENTRE LES POINTS {} ET {}",
            .en = "SD_SOLVE_1: DUPLICATE SEGMENT BETWEEN POINTS {} AND {}"},
           point + 1, *twice + 1);
  }
  return graph;
}

}  // namespace quirval
