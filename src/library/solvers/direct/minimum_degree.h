// The order of elimination that keeps the direct solver's factors sparse.
#pragma once

#include <vector>

#include "library/solvers/direct/segment_graph.h"

namespace quirval {

/// The points in their order of elimination. Each has the fewest neighbours when its turn comes; among equals, the one
/// whose neighbours changed last is taken, and at the start the one with the highest number.
std::vector<int> dss_ordering(const SegmentGraph& graph);

}  // namespace quirval
