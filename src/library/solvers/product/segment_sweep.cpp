/*
 * Multiplies a system of 2 or 3 unknowns by first applying the diagonals of all members, which
 * overwrites X, and then adding the off-diagonal terms in one loop over the segments. The two
 * passes cannot be swapped. `sweep_segments` relies on `can_sweep_segments` having accepted the
 * members, because the loop reads their term arrays without checking. A transposed product swaps
 * members (i, j) and (j, i) as well as the upper and lower halves.
 */
#include "library/solvers/product/segment_sweep.h"

#include "library/objects/vector_ops.h"

namespace quirval {
namespace {

using Members = std::span<const Matrix* const>;

/// In the flow equations the two velocities act on each other only through the depth.
constexpr bool couples_velocities(int i, int j) { return i > 0 && j > 0 && i != j; }

// Members are stored row after row, so 5 = 1·3 + 2 is (1, 2) and 7 = 2·3 + 1 is (2, 1). Both must
// lack off-diagonal terms; their diagonals still take part in the product.
bool velocities_uncoupled(Members members) {
  return members.size() == 9 && !has_terms(*members[5]) && !has_terms(*members[7]);
}

const Matrix& member_of(Members members, int n, int i, int j, Sense sense) {
  return *members[sense == Sense::direct ? i * n + j : j * n + i];
}

void multiply_diagonals(Block& x, Members members, const Block& y, Sense sense) {
  const int n = x.size();
  for (int i = 0; i < n; ++i) {
    const Matrix& own = member_of(members, n, i, i, sense);
    // This first write replaces the old X. Without a stored diagonal, one term holds for all
    // points, so point 0 gives the constant.
    if (own.diag_kind == DiagonalKind::general)
      ov<"X=YZ">({.x = x[i], .y = own.diag, .z = y[i]});
    else
      ov<"X=CY">({.x = x[i], .y = y[i], .c = diagonal_term(own, 0)});

    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const Matrix& coupling = member_of(members, n, i, j, sense);
      if (coupling.diag_kind == DiagonalKind::general) ov<"X=X+YZ">({.x = x[i], .y = coupling.diag, .z = y[j]});
      if (coupling.diag_kind == DiagonalKind::identity) ov<"X=X+Y">({.x = x[i], .y = y[j]});
    }
  }
}

template <int N, bool Uncoupled>
void add_segments(Block& x, Members members, const Block& y, const TermCells& segments, Sense sense) {
  double* result[N];
  const double* operand[N];
  const double* upper[N][N];
  const double* lower[N][N];
  for (int i = 0; i < N; ++i) {
    result[i] = x[i].data();
    operand[i] = y[i].data();
    for (int j = 0; j < N; ++j) {
      const Matrix& member = member_of(members, N, i, j, sense);
      // A segment has only two ends, hence the single pair 0.
      upper[i][j] = terms_of(member, segments, upper_half(sense), 0);
      lower[i][j] = terms_of(member, segments, opposite(upper_half(sense)), 0);
    }
  }

  const int* first = segments.points.column(0).data();
  const int* second = segments.points.column(1).data();
  for (int s = 0; s < segments.count; ++s) {
    double at_first[N];
    double at_second[N];
    for (int j = 0; j < N; ++j) {
      at_first[j] = operand[j][first[s]];
      at_second[j] = operand[j][second[s]];
    }
    for (int i = 0; i < N; ++i) {
      // With upper term 2, lower term 3 and Y = 10 at the first end and 20 at the second, the
      // first end receives 40 and the second 30. The sums can start from j = 0 because that column
      // is never skipped.
      double to_first = upper[i][0][s] * at_second[0];
      double to_second = lower[i][0][s] * at_first[0];
      for (int j = 1; j < N; ++j) {
        if (Uncoupled && couples_velocities(i, j)) continue;
        to_first += upper[i][j][s] * at_second[j];
        to_second += lower[i][j][s] * at_first[j];
      }
      result[i][first[s]] += to_first;
      result[i][second[s]] += to_second;
    }
  }
}

}  // namespace

bool can_sweep_segments(Members members) {
  const Discretisation elm = members[0]->elmlin;
  const bool uncoupled = velocities_uncoupled(members);
  for (int k = 0; k < std::ssize(members); ++k) {
    const Matrix& member = *members[k];
    if (member.elmlin != elm || member.elmcol != elm) return false;
    // Dividing by 3 is valid because `uncoupled` implies nine members. The discretisation is
    // tested before this skip, since the diagonals of these two members are still used.
    if (uncoupled && couples_velocities(k / 3, k % 3)) continue;
    if (!has_terms(member) || member.storage_mode != StorageMode::by_segment) return false;
  }
  return true;
}

void sweep_segments(Block& x, Members members, const Block& y, const TermCells& segments, Sense sense) {
  multiply_diagonals(x, members, y, sense);
  if (x.size() == 2)
    add_segments<2, false>(x, members, y, segments, sense);
  else if (velocities_uncoupled(members))
    add_segments<3, true>(x, members, y, segments, sense);
  else
    add_segments<3, false>(x, members, y, segments, sense);
}

}  // namespace quirval
