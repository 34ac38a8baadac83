/*
 * Builds test meshes in two stages: a plain triangulation of points and triangles, then a complete
 * FeMesh made from it by the library's own allocation and completion. The contours are derived
 * from the triangles alone, so islands need no special handling after the grid is cut. Sampling
 * then fills vectors in the numbering of the finished mesh. Random choices come from one fixed
 * sequence, so the order of the draws is part of the result.
 */
#include "support/meshes/mesh_builders.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>

#include "frame/stop.h"
#include "library/mesh/setup/allocation.h"
#include "library/mesh/setup/completion.h"

namespace quirval::test {
namespace {

/// Keeps the points of `order`, in that order.
Triangulation renumbered(const Triangulation& old, const std::vector<int>& order) {
  // Points missing from the order are dropped, and their new number would stay 0, so no triangle
  // may still use them. An order of {2, 0} makes old point 2 the new 0 and old point 0 the new 1.
  Triangulation result{.triangles = old.triangles};
  std::vector<int> number(old.x.size());
  for (const int point : order) {
    number[point] = static_cast<int>(result.x.size());
    result.x.push_back(old.x[point]);
    result.y.push_back(old.y[point]);
  }
  for (auto& triangle : result.triangles)
    for (int& point : triangle) point = number[point];
  return result;
}

std::vector<int> triangles_around(const Triangulation& triangulation) {
  std::vector<int> around(triangulation.x.size());
  for (const auto& triangle : triangulation.triangles)
    for (const int point : triangle) ++around[point];
  return around;
}

Triangulation sorted_by_neighbours(const Triangulation& triangulation) {
  std::vector<int> neighbours = triangles_around(triangulation), order(neighbours.size());
  // An inner point has as many neighbours as triangles around it, a boundary point one more: a
  // corner in a single triangle has two.
  for (const int point : boundary_points(triangulation)) ++neighbours[point];
  std::iota(order.begin(), order.end(), 0);
  // Stable, so points with equally many neighbours keep their relative order and the numbering is
  // reproducible.
  std::ranges::stable_sort(order, {}, [&](int point) { return neighbours[point]; });
  return renumbered(triangulation, order);
}

bool has_cell(const Rectangle& rectangle, int i, int j) {
  if (i < 0 || j < 0 || i >= rectangle.nx || j >= rectangle.ny) return false;
  // Without an island the block is empty at (0, 0), and any i that gets here satisfies i >= 0 + 0,
  // so no cell is left out.
  const CellBlock hole = rectangle.island.value_or(CellBlock{});
  return i < hole.i || j < hole.j || i >= hole.i + hole.nx || j >= hole.j + hole.ny;
}

FeMesh complete_mesh(const Triangulation& triangulation, const MeshRecipe& recipe) {
  const std::vector<int> nbor = boundary_points(triangulation);
  FileConnectivity connectivity{
      .ikles = {}, .ipobo = std::vector<int>(triangulation.x.size()), .npbound = static_cast<int>(nbor.size())};
  for (const auto& triangle : triangulation.triangles)
    connectivity.ikles.insert(connectivity.ikles.end(), triangle.begin(), triangle.end());
  // Boundary ranks count from 1, which leaves 0 to mark the inner points.
  for (int k = 0; k < connectivity.npbound; ++k) connectivity.ipobo[nbor[k]] = k + 1;

  FeMesh mesh = allocate_mesh(connectivity, {triangulation.x, triangulation.y, {}, {}, SpatialProjection::cartesian},
                              {.elm = recipe.elm,
                               .nplan = recipe.nplan,
                               .storage = recipe.storage,
                               .spherical = recipe.origin_latitude.has_value(),
                               .finite_volumes = recipe.finite_volumes});
  std::ranges::copy(nbor, mesh.boundary.nbor.begin());
  std::vector<BoundaryType> lihbor;
  lihbor.reserve(nbor.size());
  for (const int point : nbor)
    lihbor.push_back(recipe.boundary_type ? recipe.boundary_type(mesh.x[point], mesh.y[point]) : BoundaryType::wall);
  for (int point = 0; point < mesh.z.size(); ++point) {
    // Layers are numbered one after the other: with 5 points in a plane, point 7 lies in plane 1.
    const int plane = point / mesh.base.npoin;
    mesh.z[point] = recipe.elevation ? recipe.elevation(mesh.x[point], mesh.y[point], plane) : plane;
  }
  inixor(mesh, lihbor, {.origin_latitude = recipe.origin_latitude.value_or(0.0)});
  return mesh;
}

}  // namespace

Triangulation triangulate(const Rectangle& rectangle) {
  Scrambler scrambler;
  Triangulation grid;
  std::vector<int> kept;
  for (int j = 0; j <= rectangle.ny; ++j)
    for (int i = 0; i <= rectangle.nx; ++i) {
      // Counts the cells that meet at the point: 4 means an inner point, fewer the boundary, and 0
      // a point inside the island, which is not kept.
      const int cells = has_cell(rectangle, i, j) + has_cell(rectangle, i - 1, j) + has_cell(rectangle, i, j - 1) +
                        has_cell(rectangle, i - 1, j - 1);
      // The factor applies along both axes, and 0.7 · √2 is just under 1, so on square cells the
      // whole shift stays within the jitter. Boundary points stay put, which preserves the outline
      // and the area.
      const double reach = cells == 4 ? 0.7 * rectangle.jitter : 0.0;
      if (cells > 0) kept.push_back(static_cast<int>(grid.x.size()));
      // Both numbers are drawn even when the reach is 0, so changing the jitter does not alter
      // later diagonals or shuffles.
      grid.x.push_back(rectangle.x0 + rectangle.dx * (i + reach * (2.0 * scrambler.fraction() - 1.0)));
      grid.y.push_back(rectangle.y0 + rectangle.dy * (j + reach * (2.0 * scrambler.fraction() - 1.0)));
      if (!has_cell(rectangle, i, j)) continue;

      // Numbers refer to the full grid, dropped points included. With nx = 4, cell (1, 0) has sw
      // 1, se 2, nw 6 and ne 7.
      const int sw = j * (rectangle.nx + 1) + i, se = sw + 1, nw = se + rectangle.nx, ne = nw + 1;
      const bool other_diagonal =
          rectangle.random_diagonals ? scrambler.fraction() < 0.5 : rectangle.alternate && (i + j) % 2 == 1;
      // Either diagonal gives two counter-clockwise triangles: (sw, se, ne) and (sw, ne, nw), or
      // (sw, se, nw) and (se, ne, nw).
      grid.triangles.push_back({sw, se, other_diagonal ? nw : ne});
      grid.triangles.push_back({other_diagonal ? se : sw, ne, nw});
    }
  if (rectangle.shuffle) {
    scrambler.shuffle(kept);
    scrambler.shuffle(grid.triangles);
    // Rotating changes the first vertex but keeps the orientation, which boundary_points and the
    // area formula rely on.
    for (auto& triangle : grid.triangles)
      std::rotate(triangle.begin(), triangle.begin() + scrambler.below(3), triangle.end());
  }
  return renumbered(grid, kept);
}

std::vector<int> boundary_points(const Triangulation& triangulation) {
  std::set<std::pair<int, int>> open_sides;
  // Neighbouring counter-clockwise triangles run along their common side in opposite directions,
  // so the second one cancels it. What is left belongs to one triangle and runs with the mesh on
  // its left.
  for (const auto& triangle : triangulation.triangles)
    for (const auto [a, b] : triangle_sides)
      if (!open_sides.erase({triangle[b], triangle[a]})) open_sides.insert({triangle[a], triangle[b]});

  // Maps the start of an open side to its end. This needs a single open side to leave each
  // boundary point, since a map keeps one follower per key.
  std::map<int, int> follower(open_sides.begin(), open_sides.end());
  const auto south_west = [&](const auto& side) {
    return std::pair(triangulation.x[side.first] + triangulation.y[side.first], triangulation.y[side.first]);
  };
  std::vector<int> points;
  // A contour starts at the remaining point of least x + y, or of least y on a tie, and ends when
  // its first point, already erased, is met again. The outer contour holds the least sum of the
  // whole mesh and so comes first.
  while (!follower.empty())
    for (auto side = std::ranges::min_element(follower, {}, south_west); side != follower.end();) {
      // Copies the pair, because erasing the side destroys the map entry while next is still
      // needed.
      const auto [point, next] = *side;
      points.push_back(point);
      follower.erase(side);
      side = follower.find(next);
    }
  return points;
}

// The set-up's listing is held back and thrown away on success. On failure it is written to the
// restored outer sink before the exception goes on, so the reason for a stop is not lost.
FeMesh make_mesh(const Triangulation& triangulation, const MeshRecipe& recipe) {
  std::string listing;
  std::string* const outer_sink = redirect_listing(&listing);
  try {
    const bool frontal = recipe.storage.product == ProductOption::frontal;
    FeMesh mesh = complete_mesh(frontal ? sorted_by_neighbours(triangulation) : triangulation, recipe);
    redirect_listing(outer_sink);
    return mesh;
  } catch (...) {
    redirect_listing(outer_sink);
    write_listing(listing);
    throw;
  }
}

FeMesh rectangle_mesh(const Rectangle& rectangle, const MeshRecipe& recipe) {
  return make_mesh(triangulate(rectangle), recipe);
}

Vector sample(const FeMesh& mesh, Discretisation elm, const std::function<double(double x, double y)>& function) {
  const DiscTable& table = mesh.disc_table;
  // Allocated for the larger of the two discretisations and then set to elm, so the vector can
  // later take the richest one without growing.
  Vector values = allvec("F", ixor_nbpts(elm, table) > ixor_nbpts(mesh.richest, table) ? elm : mesh.richest, table);
  values.set_discretisation(elm, table);

  int next = 0;
  const auto add_centres = [&](const IntVector& points, int rows, int columns) {
    for (int row = 0; row < rows; ++row) {
      double x = 0.0, y = 0.0;
      for (int k = 0; k < columns; ++k) {
        x += mesh.x[points(row, k)];
        y += mesh.y[points(row, k)];
      }
      // The counter is shared with the loop over points below, so centres and side middles are
      // appended after the values already written.
      values[next++] = function(x / columns, y / columns);
    }
  };
  // Skipped for one value per element, where the element centres start at index 0.
  if (elm != per_element(elm))
    for (; next < std::min(mesh.npoin, values.size()); ++next) values[next] = function(mesh.x[next], mesh.y[next]);
  if (elm == per_element(elm) || elm == Discretisation::quasi_bubble)
    add_centres(mesh.ikle, mesh.nelem, ixor_nbpel(mesh.elm, table));
  // Middles of sides are the means of the two segment ends, in the order of the segments: ends at
  // x = 1 and x = 2 give a value at 1.5.
  if (elm == Discretisation::quadratic) add_centres(mesh.segments.gloseg, mesh.nsegment, 2);
  return values;
}

}  // namespace quirval::test
