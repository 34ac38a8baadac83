#include "hydro/finite_volumes/riemann/waf.h"

namespace quirval::hydro {
namespace {

constexpr double least_length = 1e-5;  // m

/// The neighbours of every point, in the order in which the triangles meet them, which settles the ties: those of
/// point i are `points[start[i]]` to `points[start[i + 1] - 1]`. Two tables, rather than one small one for each point,
/// whose blocks would stay scattered in the memory of the run once freed.
struct PointNeighbours {
  std::vector<int> start, points;

  std::span<const int> of(int point) const {
    return std::span(points).subspan(start[point], start[point + 1] - start[point]);
  }
};

PointNeighbours point_neighbours(const FeMesh& mesh) {
  PointNeighbours neighbours{.start = std::vector<int>(mesh.npoin + 1, 0), .points = {}};
  const auto each_segment = [&](auto visit) {
    std::vector<bool> seen(mesh.nsegment, false);
    for (int element = 0; element < mesh.nelem; ++element)
      for (int side = 0; side < 3; ++side) {
        const int segment = mesh.segments.eltseg(element, side);
        if (seen[segment]) continue;
        seen[segment] = true;
        visit(mesh.segments.gloseg(segment, 0), mesh.segments.gloseg(segment, 1));
      }
  };
  each_segment([&](int first, int second) {
    ++neighbours.start[first + 1];
    ++neighbours.start[second + 1];
  });
  for (int i = 0; i < mesh.npoin; ++i) neighbours.start[i + 1] += neighbours.start[i];
  neighbours.points.resize(neighbours.start[mesh.npoin]);
  std::vector<int> next(neighbours.start.begin(), neighbours.start.end() - 1);
  each_segment([&](int first, int second) {
    neighbours.points[next[first]++] = second;
    neighbours.points[next[second]++] = first;
  });
  return neighbours;
}

PlaneVector from_to(const FeMesh& mesh, int from, int to) {
  return {mesh.x[to] - mesh.x[from], mesh.y[to] - mesh.y[from]};
}

/// Among the candidates that are nearer to `end` than to `other`, the one whose direction is closest to their line.
int far_node(const FeMesh& mesh, int end, int other, std::span<const int> candidates) {
  constexpr double rounding = 1e-9;
  const PlaneVector along = from_to(mesh, end, other);
  const double square = along.dot(along);
  int best = other;
  double least_sine = 1e10;
  for (const int candidate : candidates) {
    const PlaneVector to = from_to(mesh, end, candidate);
    if (to.dot(along) > (0.5 + rounding) * square) continue;
    const double off_line = std::abs(to.x * along.y - to.y * along.x) / std::sqrt(square);
    const double sine = off_line / (std::sqrt(to.dot(to)) + least_length);
    if (sine >= least_sine - rounding) continue;
    least_sine = sine;
    best = candidate;
  }
  return best;
}

}  // namespace

std::vector<std::array<int, 2>> seg_neighbors(const CellInterfaces& interfaces) {
  const FeMesh& mesh = interfaces.mesh;
  const auto neighbours = point_neighbours(mesh);
  std::vector<std::array<int, 2>> far_nodes(mesh.nsegment);
  for (int s = 0; s < mesh.nsegment; ++s) {
    const auto [left, right] = interfaces.face(s).node;
    if (const PlaneVector along = from_to(mesh, left, right); std::sqrt(along.dot(along)) <= least_length)
      fail("PROBLEM: SEGMENT LENGTH =0\nWE ARE IN SEG_NEIGHBORS\nSEGMENT OF INTEREST  : {}\nNODES ARE  : {} {}", s + 1,
           left + 1, right + 1);
    far_nodes[s] = {far_node(mesh, left, right, neighbours.of(left)),
                    far_node(mesh, right, left, neighbours.of(right))};
  }
  return far_nodes;
}

}  // namespace quirval::hydro
