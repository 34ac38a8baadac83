/*
 * Builds test matrices twice over from one function of element terms. Each term is added into a
 * dense matrix at the global numbers of its two points, and the stored form is then filled either
 * with the separate element values or with the summed dense entries. The equation overload
 * supplies the terms from closed formulas on triangles and passes them to the general one.
 */
#include "systems.h"

#include <array>

namespace quirval::test {
namespace {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

/// The vertices, then the centre.
std::array<Point, 4> points_of(const FeMesh& mesh, int element) {
  // Point's zero defaults let the centre build up as a sum of thirds.
  std::array<Point, 4> points;
  for (int k = 0; k < 3; ++k) {
    points[k] = {mesh.x[mesh.ikle(element, k)], mesh.y[mesh.ikle(element, k)]};
    points[3].x += points[k].x / 3.0;
    points[3].y += points[k].y / 3.0;
  }
  return points;
}

double linear_term(const std::array<Point, 3>& p, const Equation& equation, int i, int j) {
  // Signed area: positive only for counter-clockwise points, and the sign carries into the
  // returned term.
  const double area = 0.5 * ((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y));
  // Gradient of the basis function of point k, from the edge opposite. For (0,0), (1,0), (0,1) and
  // k = 0 it is (-1, -1).
  const auto gradient = [&](int k) {
    const Point from = p[(k + 1) % 3];
    const Point to = p[(k + 2) % 3];
    return Point{(from.y - to.y) / (2.0 * area), (to.x - from.x) / (2.0 * area)};
  };
  return area * (equation.mass * (i == j ? 2.0 : 1.0) / 12.0 +
                 equation.diffusion * (gradient(i).x * gradient(j).x + gradient(i).y * gradient(j).y) +
                 equation.advection * (gradient(j).x + 0.5 * gradient(j).y) / 3.0);
}

/// The basis is linear on each of the three triangles around the centre.
double quasi_bubble_term(const std::array<Point, 4>& p, const Equation& equation, int i, int j) {
  double sum = 0.0;
  for (int side = 0; side < 3; ++side) {
    // Maps the sub-triangle's local numbers to the element's, 3 being the centre. The pair (0, 1)
    // gets a share from side 0 alone, (0, 0) from sides 0 and 2, and (3, 3) from all three.
    const int corners[] = {side, (side + 1) % 3, 3};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        if (corners[a] == i && corners[b] == j)
          sum += linear_term({p[corners[0]], p[corners[1]], p[3]}, equation, a, b);
  }
  return sum;
}

std::vector<std::pair<int, int>> stored_pairs(const Shape& shape, int rows, int columns) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < rows; ++i)
    for (int j = rows == columns ? i : 0; j < columns; ++j)
      if (i != j) pairs.emplace_back(i, j);
  // Iterates over a copy, since appending may reallocate the vector. Three by three gives (0,1),
  // (0,2), (1,2), then (1,0), (2,0), (2,1).
  if (rows == columns && !shape.symmetric)
    for (const auto& [i, j] : std::vector(pairs)) pairs.emplace_back(j, i);
  return pairs;
}

void fill_segments(TestMatrix& matrix, const FeMesh& mesh, const Shape& shape) {
  const int of_rows = ixor_nbseg(shape.rows, mesh.disc_table);
  const int of_columns = ixor_nbseg(shape.columns, mesh.disc_table);
  // With 3 row and 5 column segments, entries 0 to 2 hold (first, second), 3 to 5 their
  // transposes, and 6 and 7 (first, second) of segments 3 and 4.
  const int common = std::min(of_rows, of_columns);
  for (int s = 0; s < std::max(of_rows, of_columns); ++s) {
    const int first = mesh.segments.gloseg(s, 0);
    const int second = mesh.segments.gloseg(s, 1);
    if (s < common) matrix.stored.offdiag[s] = matrix.dense(first, second);
    if (!shape.symmetric)
      matrix.stored.offdiag[common + s] = s < of_rows ? matrix.dense(second, first) : matrix.dense(first, second);
  }
}

}  // namespace

TestMatrix assemble(const FeMesh& mesh, const Shape& shape, const ElementTerms& terms) {
  const DiscTable& table = mesh.disc_table;
  const auto kind = shape.symmetric ? OffDiagonalKind::symmetric : OffDiagonalKind::general;
  TestMatrix matrix{new_matrix("A", shape.rows, shape.columns, {shape.storage}, table, DiagonalKind::general, kind),
                    Dense(ixor_nbpts(shape.rows, table), ixor_nbpts(shape.columns, table))};
  matrix.stored.diag_kind = DiagonalKind::general;
  matrix.stored.offdiag_kind = kind;

  const int rows = ixor_nbpel(shape.rows, table);
  const int columns = ixor_nbpel(shape.columns, table);
  const auto pairs = stored_pairs(shape, rows, columns);
  for (int e = 0; e < mesh.nelem; ++e) {
    for (int k = 0; k < std::min(rows, columns); ++k) matrix.dense(mesh.ikle(e, k), mesh.ikle(e, k)) += terms(e, k, k);
    // The position t in the pairs is also the column of the element storage, so their order fixes
    // the layout.
    for (int t = 0; t < std::ssize(pairs); ++t) {
      const auto [i, j] = pairs[t];
      const double value = terms(e, i, j);
      matrix.dense(mesh.ikle(e, i), mesh.ikle(e, j)) += value;
      // Symmetric pairs have i < j only, so the mirrored entry is added here.
      if (shape.symmetric) matrix.dense(mesh.ikle(e, j), mesh.ikle(e, i)) += value;
      if (shape.storage == StorageMode::by_element) matrix.stored.offdiag(e, t) = value;
    }
  }
  // Diagonal and segment entries are sums over elements, so they are read only after the loop.
  for (int point = 0; point < matrix.stored.diag.size(); ++point)
    matrix.stored.diag[point] = matrix.dense(point, point);
  if (shape.storage == StorageMode::by_segment) fill_segments(matrix, mesh, shape);
  return matrix;
}

TestMatrix assemble(const FeMesh& mesh, StorageMode storage, const Equation& equation, Discretisation elm) {
  // Advection uses the gradient of j alone, so only a weight of exactly zero leaves the terms
  // symmetric.
  return assemble(mesh, Shape{storage, equation.advection == 0.0, elm}, [&](int element, int i, int j) {
    const auto p = points_of(mesh, element);
    return elm == Discretisation::linear ? linear_term({p[0], p[1], p[2]}, equation, i, j)
                                         : quasi_bubble_term(p, equation, i, j);
  });
}

Vector field(const FeMesh& mesh, Discretisation elm, const Values& values) {
  Vector result = zero_vector("F", elm, mesh.disc_table);
  // The copy checks no bounds: `values` must not outnumber the vector's entries.
  std::ranges::copy(values, result.begin());
  return result;
}

}  // namespace quirval::test
