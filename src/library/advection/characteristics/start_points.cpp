/*
 * Gives each starting point its position and its foot: an element, the weights in it and, for
 * prisms, the interval between planes and, in 4D, between frequencies. Both fill methods count
 * from `first`, so a batch can begin anywhere in the numbering. Vertices and mid-sides find their
 * element in eltcar, and a point with none there gets a default foot.
 */
#include "library/advection/characteristics/start_points.h"

#include <string_view>

#include "frame/stop.h"

namespace quirval {
namespace {

/// 1 where the point is among the three, 0 elsewhere.
Barycentric matches(const Vertices& points, int point, std::string_view problem) {
  // The sum is zero only if no entry matches, which means that eltcar names an element without
  // this point.
  const Barycentric found{double(points[0] == point), double(points[1] == point), double(points[2] == point)};
  if (found[0] + found[1] + found[2] == 0.0) fail(problem);
  return found;
}

Foot vertex_foot(const TracingMesh& mesh, int node, std::string_view problem) {
  const int element = mesh.fe_mesh().eltcar[node];
  if (element == no_element) return {};
  return {.shp = matches(mesh.vertices(element), node, problem), .elt = element};
}

Foot mid_side_foot(const TracingMesh& mesh, int point) {
  const int element = mesh.fe_mesh().eltcar[point];
  if (element == no_element) return {};
  const auto [side0, side1, side2] = matches(mesh.middles(element), point, "PROBLEM IN GTSH11, QUADRATIC CASE");
  // A mid-side shares its weight between the two ends of its side: side0 = 1 gives (0.5, 0.5, 0)
  // and side2 = 1 gives (0.5, 0, 0.5).
  return {.shp = {(side2 + side0) / 2, (side0 + side1) / 2, (side1 + side2) / 2}, .elt = element};
}

/// Puts a point of one of `count` planes in the interval that it comes from: the one below if its rate is positive.
void enter_interval(int plane, int count, double rate, std::int16_t& interval, double& weight) {
  // With 5 planes, plane 2 goes to interval 1 with weight 1 for a positive rate, otherwise to
  // interval 2 with weight 0. Plane 0 has no interval below and plane 4 none above, so they take
  // intervals 0 and 3 whatever the rate.
  const bool below = (rate > 0.0 && plane > 0) || plane == count - 1;
  interval = static_cast<std::int16_t>(plane - int{below});
  weight = below ? 1.0 : 0.0;
}

}  // namespace

Foot gtsh11(const TracingMesh& mesh, int point, Discretisation elm) {
  if (point < mesh.npoin()) return vertex_foot(mesh, point, "PROBLEM IN GTSH11");
  if (elm == Discretisation::quadratic) return mid_side_foot(mesh, point);
  // Past the vertices, point npoin + 7 is the centre of element 7.
  return {.shp = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, .elt = point - mesh.npoin()};
}

int MeshPoints::size() const { return ixor_nbpts(elm_, mesh_.fe_mesh().disc_table); }

void MeshPoints::fill(int first, PointSpan points) const {
  for (int i = 0; i < points.size(); ++i) {
    const Foot& foot = points.feet[i] = gtsh11(mesh_, first + i, elm_);
    points.positions[i] = foot.elt == no_element ? Coordinates{} : mesh_.position(foot);
  }
}

void PrismPoints::fill(int first, PointSpan points) const {
  // With 100 nodes in a plane, first = 250 starts at plane 2, node 50.
  int plane = first / mesh_.npoin();
  int node = first % mesh_.npoin();
  for (int i = 0; i < points.size(); ++i) {
    gtsh41(node, plane, points.positions[i], points.feet[i]);
    if (++node == mesh_.npoin()) {
      node = 0;
      ++plane;
    }
  }
}

inline void PrismPoints::gtsh41(int node, int plane, Coordinates& position, Foot& foot) const {
  const PrismGrid& grid = tracing_.grid;
  const std::size_t point = mesh_.plane_offset(grid, plane, frequency_) + node;
  // This replaces the whole foot, so it must come before enter_interval writes the intervals and
  // their weights.
  foot = vertex_foot(mesh_, node, "PROBLEM IN GTSH41");
  position = {mesh_.fe_mesh().x[node], mesh_.fe_mesh().y[node],
              grid.axis == ThirdAxis::elevation ? grid.elevations[point] : grid.levels[plane]};
  enter_interval(plane, grid.nplan, tracing_.vel_z[point], foot.eta, foot.shz);
  if (grid.ya4d()) {
    position.f = grid.frequencies[frequency_];
    enter_interval(frequency_, static_cast<int>(grid.frequencies.size()), tracing_.vel_f[point], foot.fre, foot.shf);
  }
}

}  // namespace quirval
