/*
 * Takes out of element terms the part of a flux or gradient that points toward a vertex the water
 * does not reach. The flags of a triangle are first reduced to one `Cut`, and the other functions
 * work from it: nothing changes while `c` is negative, everything goes if `none` is set, and
 * otherwise only the component along ∇φc is removed. Flux terms are corrected by sharing out row
 * c, gradient matrices by projecting on the unit normal. Vectors and matrices are edited in place,
 * so they must be filled beforehand.
 */
#include "library/elements/core/reach.h"

#include <array>
#include <cmath>

#include "library/elements/term_layout.h"
#include "library/mesh/mesh.h"

namespace quirval {
namespace {

/// What each vertex k keeps of the value of vertex c, times −1: (∇φc · ∇φk) / |∇φc|², 1 at c itself. With two
/// vertices or more out of reach, nothing is kept: `none`.
struct Cut {
  // Negative when there is nothing to cut. It is also set when `none` is, and `share` and `normal`
  // then stay zero, so test `c` first and `none` next.
  int c = -1;
  // The shares sum to 0 because the three gradients do. With vertices (0, 0), (1, 0), (0, 1) and c
  // = 0 they are 1, −1/2, −1/2.
  std::array<double, 3> share{};
  bool none = false;
  std::array<double, 2> normal{};  ///< along ∇φc, of length 1
};

/// The cut of element e, or one with `c` < 0 where the water reaches every vertex.
Cut cut_of(int e, const Vector& reach, const FeMesh& mesh) {
  Cut cut;
  int out = 0;
  for (int k = 0; k < 3; ++k)
    if (reach(e, k) == 0.0) {
      cut.c = k;
      ++out;
    }
  if (out == 0) return cut;
  if (out > 1) {
    cut.none = true;
    return cut;
  }
  // Twice the area times the gradients of the shape functions, from the coordinates relative to the first vertex.
  const double x2 = mesh.xel(e, 1), x3 = mesh.xel(e, 2), y2 = mesh.yel(e, 1), y3 = mesh.yel(e, 2);
  const std::array<double, 3> gx{y2 - y3, y3, -y2}, gy{x3 - x2, -x3, x2};
  const int c = cut.c;
  // The squared length of the edge facing c. The factor det left in `gx` and `gy` cancels in both
  // quotients below.
  const double norm = gx[c] * gx[c] + gy[c] * gy[c];
  for (int k = 0; k < 3; ++k) cut.share[k] = (gx[c] * gx[k] + gy[c] * gy[k]) / norm;
  cut.normal = {gx[c] / std::sqrt(norm), gy[c] / std::sqrt(norm)};
  return cut;
}

/// Applies the cut to each column of the element's 3 × `cols` terms, gathered by `at(i, j)`.
template <int cols>
void cut_columns(const Cut& cut, const auto& at) {
  for (int j = 0; j < cols; ++j) {
    if (cut.none) {
      for (int k = 0; k < 3; ++k) at(k, j) = 0.0;
      continue;
    }
    // Copied first, because the loop clears row c while later rows still need its value. The
    // column keeps its sum: 4, 1, −5 with shares 1, −1/2, −1/2 becomes 0, 3, −3.
    const double given = at(cut.c, j);
    for (int k = 0; k < 3; ++k) at(k, j) = k == cut.c ? 0.0 : at(k, j) - cut.share[k] * given;
  }
}

template <class Layout>
void cut_matrix(Vector& t, Vector& xm, const Vector& reach, const FeMesh& mesh) {
  for (int e = 0; e < mesh.nelem; ++e) {
    const Cut cut = cut_of(e, reach, mesh);
    if (cut.c < 0) continue;
    std::array<std::array<double, Layout::cols>, 3> terms{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < Layout::cols; ++j) terms[i][j] = i == j ? t(e, i) : xm(e, Layout::term(i, j));
    cut_columns<Layout::cols>(cut, [&](int i, int j) -> double& { return terms[i][j]; });
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < Layout::cols; ++j) {
        // The cut works on rows, so (i, j) and (j, i) may come out different. A symmetric layout
        // has one place for both and stores their mean.
        if (i == j)
          t(e, i) = terms[i][j];
        else if (!Layout::symmetric)
          xm(e, Layout::term(i, j)) = terms[i][j];
        else if (i < j)
          xm(e, Layout::term(i, j)) = 0.5 * (terms[i][j] + terms[j][i]);
      }
  }
}

template <class Layout>
void cut_gradient_matrix(Vector& t, Vector& xm, int axis, const Vector& basis, const Vector& reach,
                         const FeMesh& mesh) {
  for (int e = 0; e < mesh.nelem; ++e) {
    const Cut cut = cut_of(e, reach, mesh);
    if (cut.c < 0) continue;
    const double x2 = mesh.xel(e, 1), x3 = mesh.xel(e, 2), y2 = mesh.yel(e, 1), y3 = mesh.yel(e, 2);
    // Unlike in `cut_of`, det does not cancel here: `basis` is multiplied by true gradients.
    const double det = 2.0 * mesh.surfac[e];
    const std::array<double, 3> gx{(y2 - y3) / det, y3 / det, -y2 / det}, gy{(x3 - x2) / det, -x3 / det, x2 / det};
    for (int j = 0; j < 3; ++j) {
      // The part of ∇φj to remove. With the normal (−1, −1)/√2, the gradient (1, 0) loses (1/2,
      // 1/2) and keeps (1/2, −1/2), which runs along the edge facing c.
      const std::array<double, 2> part =
          cut.none ? std::array<double, 2>{gx[j], gy[j]}
                   : std::array<double, 2>{cut.normal[0] * (cut.normal[0] * gx[j] + cut.normal[1] * gy[j]),
                                           cut.normal[1] * (cut.normal[0] * gx[j] + cut.normal[1] * gy[j])};
      for (int i = 0; i < Layout::rows; ++i) {
        double& term = i == j ? t(e, i) : xm(e, Layout::term(i, j));
        term -= basis(e, i) * part[axis];
      }
    }
  }
}

}  // namespace

// `axis` is 0 or 1, and a row count without a branch leaves the matrix as it is. Call it once for
// each filled matrix, since a second call would subtract the same part again.
void keep_gradient_within_reach(Vector& t, Vector& xm, int rows, int axis, const Vector& basis, const Vector& reach,
                                const FeMesh& mesh) {
  if (rows == 3) return cut_gradient_matrix<TermLayout<3, 3>>(t, xm, axis, basis, reach, mesh);
  if (rows == 4) return cut_gradient_matrix<TermLayout<4, 3>>(t, xm, axis, basis, reach, mesh);
  if (rows == 6) return cut_gradient_matrix<TermLayout<6, 3>>(t, xm, axis, basis, reach, mesh);
}

std::array<double, 2> part_out_of_reach(int e, double x, double y, const Vector& reach, const FeMesh& mesh) {
  const Cut cut = cut_of(e, reach, mesh);
  if (cut.c < 0) return {0.0, 0.0};
  if (cut.none) return {x, y};
  const double along = x * cut.normal[0] + y * cut.normal[1];
  return {along * cut.normal[0], along * cut.normal[1]};
}

void keep_within_reach(Vector& w, const Vector& reach, const FeMesh& mesh) {
  for (int e = 0; e < mesh.nelem; ++e) {
    const Cut cut = cut_of(e, reach, mesh);
    if (cut.c >= 0) cut_columns<1>(cut, [&](int k, int) -> double& { return w(e, k); });
  }
}

void keep_within_reach(Vector& t, Vector& xm, int rows, int cols, bool symmetric, const Vector& reach,
                       const FeMesh& mesh) {
  // Sharing out row c takes one row for each vertex, so other matrices pass unchanged.
  if (rows != 3) return;
  if (cols == 3 && symmetric) return cut_matrix<TermLayout<3, 3, true>>(t, xm, reach, mesh);
  if (cols == 3) return cut_matrix<TermLayout<3, 3>>(t, xm, reach, mesh);
  if (cols == 4) return cut_matrix<TermLayout<3, 4>>(t, xm, reach, mesh);
  if (cols == 6) return cut_matrix<TermLayout<3, 6>>(t, xm, reach, mesh);
}

}  // namespace quirval
