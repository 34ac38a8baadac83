#include <gtest/gtest.h>

#include "dense.h"
#include "library/solvers/direct/minimum_degree.h"
#include "library/solvers/direct/sparse_factors.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

struct Graph {
  int points = 0;
  std::vector<int> first = {};
  std::vector<int> second = {};

  void join(int from, int to) {
    first.push_back(from);
    second.push_back(to);
  }
  SegmentEnds ends() const { return {first, second}; }
};

Graph triangulated_grid(int side) {
  Graph grid{side * side};
  for (int p = 0; p < grid.points; ++p) {
    const bool right = p % side + 1 < side;
    const bool up = p / side + 1 < side;
    if (right) grid.join(p, p + 1);
    if (up) grid.join(p + side, p);
    if (right && up) grid.join(p, p + side + 1);
  }
  return grid;
}

TEST(MinimumDegree, BreaksTiesByTheLatestUpdateThenTheHighestNumber) {
  const std::pair<Graph, std::vector<int>> cases[] = {
      {{3, {0, 1}, {1, 2}}, {2, 1, 0}},
      {{2, {0}, {1}}, {1, 0}},
      {{4, {0, 1, 2, 3, 0}, {1, 2, 3, 0, 2}}, {3, 0, 2, 1}},
      {{3}, {2, 1, 0}},
  };
  for (const auto& [graph, order] : cases)
    EXPECT_EQ(dss_ordering(dss_segment_to_rows(graph.points, graph.ends())), order);
}

TEST(MinimumDegree, KeepsTheFactorsOfARegularMeshSparse) {
  const Graph grid = triangulated_grid(100);
  EXPECT_NEAR(static_cast<double>(dss_symbolic(grid.points, grid.ends()).entries()) / grid.points, 31.6, 0.05);
}

TEST(SparseFactors, SolveOnGraphsFromEmptyToComplete) {
  Noise noise;
  std::vector<Graph> graphs{triangulated_grid(12)};
  for (const double density : {0.0, 0.03, 0.1, 0.4, 1.0}) {
    Graph& graph = graphs.emplace_back(Graph{45});
    for (int i = 0; i < graph.points; ++i)
      for (int j = 0; j < i; ++j)
        if (std::abs(noise()) < density) noise() < 0.0 ? graph.join(i, j) : graph.join(j, i);
  }
  for (const Graph& graph : graphs) {
    SparseFactors factors(graph.points, graph.ends());
    for (const bool symmetric : {true, false, true}) {
      const Values upper = noise.values(graph.ends().size());
      const Values other = noise.values(graph.ends().size());
      const Values& lower = symmetric ? upper : other;
      Values diagonal(graph.points, 1.0);
      Dense a(graph.points, graph.points);
      for (int s = 0; s < graph.ends().size(); ++s) {
        diagonal[graph.first[s]] += std::abs(a(graph.first[s], graph.second[s]) = upper[s]);
        diagonal[graph.second[s]] += std::abs(a(graph.second[s], graph.first[s]) = lower[s]);
      }
      for (int i = 0; i < graph.points; ++i) a(i, i) = diagonal[i];

      const Values exact = noise.values(graph.points);
      Values x = a.times(exact);
      factors.factorise({diagonal, upper, lower});
      factors.substitute(x, x);
      EXPECT_LT(distance(x, exact), 1e-13) << graph.ends().size() << " segments, symmetric " << symmetric;
    }
  }
}

TEST(SparseFactors, RefuseAZeroPivotAndADuplicateSegment) {
  const Values diagonal{4.0, 1.0};
  const Values term{2.0};
  EXPECT_TRUE(stops_with("MATRIX WITH ZERO PIVOT AT ROW\n           2", [&] {
    SparseFactors(2, Graph{2, {0}, {1}}.ends()).factorise({diagonal, term, term});
  }));
  EXPECT_TRUE(stops_with("DUPLICATE SEGMENT BETWEEN POINTS 2 AND 3", [] {
    SparseFactors(3, Graph{3, {0, 1, 2}, {1, 2, 1}}.ends());
  }));
}

}  // namespace
}  // namespace quirval::test
