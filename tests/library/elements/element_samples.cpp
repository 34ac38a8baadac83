/*
 * Builds tiny meshes by hand, fills fields on them and unpacks the element matrices that `matriy`
 * writes, so that they can be compared with reference integrals. A mesh gets its points first,
 * then its connectivity, and last the lengths, areas and normals derived from both. Fields take
 * their size from the finished mesh. `matrix_is_integral` ties the parts together: it assembles
 * once, then compares element by element and stops at the first that disagrees.
 */
#include "element_samples.h"

#include <cmath>
#include <random>

namespace quirval::test {
namespace {

using enum Discretisation;
using Rows = std::vector<std::vector<int>>;

// Also the number of sides of the outline, and the offset from a bottom point to the one above it.
constexpr int plane = 4;  // points

IntVector table_of(const Rows& rows) {
  IntVector table = allvec<int>("TABLE", static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
  for (int r = 0; r < table.size(); ++r)
    for (int k = 0; k < table.columns(); ++k) table(r, k) = rows[r][k];
  return table;
}

template <class T>
BasicVector<T> column_of(const std::vector<T>& values) {
  BasicVector<T> column = allvec<T>("COLUMN", static_cast<int>(values.size()));
  std::copy(values.begin(), values.end(), column.begin());
  return column;
}

// After the three corners comes the centre, or the middles of sides 0-1, 1-2 and 2-0. The boundary
// side {0, 1, 4} joins points 2 and 0 through `nbor`, and its middle is point 4, as in the second
// triangle.
void connect_triangles(FeMesh& mesh, bool with_middles) {
  mesh.ikle = table_of(with_middles ? Rows{{0, 1, 3, 5, 6, 8}, {2, 0, 3, 4, 8, 7}} : Rows{{0, 1, 3, 4}, {2, 0, 3, 5}});
  mesh.boundary.iklbor = table_of({{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}});
  mesh.boundary.nbor = column_of<int>({2, 0, 1, 3, 4, 5, 6, 7});
}

// Face 0 has boundary numbers {0, 1, 5, 4}, which `nbor` turns into points 2, 0, 4 and 6. `nelbor`
// puts it on prism 1, where `nulone` finds those points at local numbers 0, 1, 4 and 3.
void connect_prisms(FeMesh& mesh) {
  mesh.ikle = table_of({{0, 1, 3, 4, 5, 7}, {2, 0, 3, 6, 4, 7}});
  mesh.boundary.iklbor = table_of({{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
  mesh.boundary.nelbor = column_of<int>({1, 0, 0, 1});
  mesh.boundary.nulone = table_of({{0, 1, 4, 3}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}});
}

// Tetrahedra e, e + 2 and e + 4 fill prism e of the layered mesh, so element 1 keeps the bottom
// corners of the shape asked for.
void connect_tetrahedra(FeMesh& mesh) {
  mesh.ikle = table_of({{0, 1, 3, 4}, {2, 0, 3, 6}, {4, 7, 5, 1}, {6, 7, 4, 0}, {7, 3, 1, 4}, {7, 3, 0, 6}});
  mesh.boundary.iklbor =
      table_of({{0, 1, 4}, {1, 2, 5}, {2, 3, 7}, {3, 0, 4}, {1, 5, 4}, {2, 6, 5}, {2, 7, 6}, {3, 4, 7}});
  mesh.boundary.nelbor = column_of<int>({1, 0, 4, 1, 3, 2, 2, 5});
}

void measure(FeMesh& mesh) {
  mesh.xel = allvec("XEL", mesh.nelem, 6);
  mesh.yel = allvec("YEL", mesh.nelem, 6);
  mesh.surfac = allvec("SURFAC", mesh.nelem);
  for (int e = 0; e < mesh.nelem; ++e) {
    // In a flat mesh the columns past the corners name centres or middles, for which `x` and `y`
    // hold no positions.
    for (int k = 0; k < (mesh.npoin == plane ? 3 : mesh.ikle.columns()); ++k) {
      mesh.xel(e, k) = mesh.x[mesh.ikle(e, k)] - mesh.x[mesh.ikle(e, 0)];
      mesh.yel(e, k) = mesh.y[mesh.ikle(e, k)] - mesh.y[mesh.ikle(e, 0)];
    }
    // Signed area of the first three points seen from above, positive when anticlockwise: (3.5 *
    // 2.6 + 0.7 * 0.7) / 2 = 4.795 for the default shape.
    mesh.surfac[e] = (mesh.xel(e, 1) * mesh.yel(e, 2) - mesh.xel(e, 2) * mesh.yel(e, 1)) / 2;
  }
  MeshBoundary& boundary = mesh.boundary;
  boundary.lgseg = allvec("LGSEG", plane);
  boundary.xsgbor = boundary.ysgbor = allvec("NORMAL", plane, 4);
  for (int b = 0; b < plane; ++b) {
    const int from = boundary.nbor[b], to = boundary.nbor[(b + 1) % plane];
    const double dx = mesh.x[to] - mesh.x[from], dy = mesh.y[to] - mesh.y[from];
    boundary.lgseg[b] = std::hypot(dx, dy);
    // The outline runs anticlockwise, so (dy, -dx) points outwards: the side from the origin to
    // (3.5, 0.7) has the scaled normal (0.7, -3.5).
    boundary.xsgbor(b, SegmentNormal::starting) = dy / boundary.lgseg[b];
    boundary.ysgbor(b, SegmentNormal::starting) = -dx / boundary.lgseg[b];
    boundary.xsgbor(b, SegmentNormal::starting_scaled) = dy;
    boundary.ysgbor(b, SegmentNormal::starting_scaled) = -dx;
  }
}

}  // namespace

FeMesh sample_mesh(Discretisation elm, const SampleShape& shape) {
  const auto& [x2, y2, x3, y3, z] = shape;
  const double x4 = 0.9 * x2 + 1.1 * x3, y4 = 0.9 * y2 + 1.1 * y3;
  const Discretisation family = linear_of(elm);
  const bool flat = code_of(elm) < 30, uncut = family == tetrahedron || family == boundary_triangle;

  FeMesh mesh;
  const Discretisation layered = family == prism || family == lateral_quadrilateral ? prism : cut_tetrahedron;
  mesh.elm = flat ? linear : uncut ? tetrahedron : layered;
  mesh.richest = !flat ? mesh.elm : elm == quadratic || elm == boundary_quadratic ? quadratic : quasi_bubble;
  mesh.npoin = mesh.npbound = flat ? plane : 2 * plane;
  mesh.nplan = mesh.is_layered() ? 2 : 1;
  mesh.x = column_of<double>({x2, x4, 0, x3, x2, x4, 0, x3});
  mesh.y = column_of<double>({y2, y4, 0, y3, y2, y4, 0, y3});
  // The heights in `shape` follow the local numbers of element 1, bottom then top; the fourth
  // corner is fixed at 0.2 and 2.9.
  mesh.z = column_of<double>({z[1], 0.2, z[0], z[2], z[4], 2.9, z[3], z[5]});
  // Holds for the solids; `connect_triangles` replaces it in a flat mesh.
  mesh.boundary.nbor = column_of<int>({2, 0, 1, 3, 6, 4, 5, 7});
  if (flat)
    connect_triangles(mesh, mesh.richest == quadratic);
  else if (mesh.elm == prism)
    connect_prisms(mesh);
  else
    connect_tetrahedra(mesh);
  mesh.nelem = mesh.ikle.size();
  mesh.neleb = mesh.boundary.iklbor.size();
  mesh.base = uncut ? MeshCounts{mesh.npoin, mesh.npoin, mesh.nelem, 0, 1, mesh.neleb}
                    : MeshCounts{plane, plane, 2, plane, mesh.nplan};
  mesh.disc_table = fill_disc_table(mesh.base);
  measure(mesh);
  return mesh;
}

Vector uniform_field(double value, Discretisation elm, const FeMesh& mesh) {
  Vector field = allvec("FIELD", elm, mesh.disc_table);
  field.fill(value);
  return field;
}

Vector field_with(std::initializer_list<double> values, Discretisation elm, const FeMesh& mesh) {
  Vector field = uniform_field(0, elm, mesh);
  int k = 0;
  for (const double value : values) field[mesh.ikle(sample_element, k++)] = value;
  return field;
}

Vector sample_field(const std::string& name, Discretisation elm, const FeMesh& mesh, int columns) {
  // Tetrahedra and their faces have two codes each, and a mesh counts the points of one only.
  const bool solid = code_of(elm) >= 30;
  const int size = !solid                    ? ixor_nbpts(elm, mesh.disc_table)
                   : elm == per_element(elm) ? element_count(mesh, elm)
                                             : mesh.npoin;
  Vector field(name, elm, size, columns, AllocStatus::variable);
  std::seed_seq seed(name.begin(), name.end());
  std::mt19937 random(seed);
  for (int k = 0; k < columns; ++k)
    for (double& value : field.column(k)) value = -2 + 5 * std::ldexp(random(), -32);
  return field;
}

ElementMatrices::ElementMatrices(const Formula& formula, Discretisation ielm1, Discretisation ielm2,
                                 const FormulaInputs& inputs, const FeMesh& mesh)
    : rows(local_point_count(ielm1)), cols(local_point_count(ielm2)) {
  kinds = matriy(formula, ielm1, ielm2, inputs, mesh, t, xm);
}

std::vector<double> ElementMatrices::of(int element) const {
  const bool square = rows == cols, symmetric = kinds.offdiag_kind == OffDiagonalKind::symmetric;
  std::vector<double> terms(rows * cols);
  int column = 0;
  for (int i = 0; i < rows; ++i)
    for (int j = square ? i : 0; j < cols; ++j) {
      if (i == j) {
        terms[i * cols + j] = kinds.lego ? t(element, i) : 0;
        continue;
      }
      // A square matrix stores its upper triangle row by row, then the lower one in the same
      // order. With 3 points, columns 0 to 2 hold (0,1), (0,2) and (1,2), and columns 3 to 5 their
      // mirror terms. This line must come before `column` advances.
      if (square) terms[j * cols + i] = xm(element, symmetric ? column : column + xm.columns() / 2);
      terms[i * cols + j] = xm(element, column++);
    }
  return terms;
}

testing::AssertionResult same_terms(const std::vector<double>& actual, const std::vector<double>& expected,
                                    double tolerance) {
  double largest = 0;
  for (const double term : expected) largest = std::max(largest, std::abs(term));
  for (std::size_t k = 0; k < expected.size(); ++k)
    if (!(std::abs(actual.at(k) - expected[k]) <= tolerance * largest))
      return testing::AssertionFailure() << "term " << k << " is " << actual[k] << ", not " << expected[k];
  return testing::AssertionSuccess();
}

testing::AssertionResult matrix_is_integral(const Formula& formula, Discretisation rows, Discretisation cols,
                                            const FormulaInputs& inputs, const FeMesh& mesh,
                                            const MatrixIntegrand& form) {
  const ElementMatrices matrices(formula, rows, cols, inputs, mesh);
  for (int e = 0; e < element_count(mesh, rows); ++e) {
    std::vector<double> expected = integrate_matrix(mesh, rows, cols, e, form);
    for (double& term : expected) term *= inputs.xmul;
    if (auto result = same_terms(matrices.of(e), expected); !result)
      return result << " in element " << e << " of " << formula.text() << " on " << code_of(rows) << '/'
                    << code_of(cols);
  }
  return testing::AssertionSuccess();
}

}  // namespace quirval::test
