/*
 * Solves systems in segment storage by sparse factorisation. There are three routes: a plain
 * matrix, a matrix with extra links, and a 2 × 2 block merged into one system. Each gathers a
 * diagonal, an upper and a lower array and ends in `eliminate`. The analysis of the pattern is
 * kept for each discretisation, while the values are factorised anew at each call. The
 * off-diagonal values must follow the order of the segments given to that analysis. The work
 * vectors are members, so every call overwrites those it uses.
 */
#include "library/solvers/direct/direct_solver.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "library/solvers/term_cells.h"

namespace quirval {
namespace {

SegmentEnds ends_of(const TermCells& segments) {
  return {segments.points.column(0).first(segments.count), segments.points.column(1).first(segments.count)};
}

// One value for each segment, in the same order as `ends_of`.
std::span<const double> half_of(const Matrix& matrix, const TermCells& segments, Half half) {
  return {terms_of(matrix, segments, half, 0), static_cast<std::size_t>(segments.count)};
}

void append_diagonal(std::vector<double>& values, const Matrix& matrix, int points) {
  for (int point = 0; point < points; ++point) values.push_back(diagonal_term(matrix, point));
}

// The threshold is absolute and ignores the sign: -1e-16 becomes 1, while 1e-14 stays.
void repair_diagonal(std::span<double> diagonal) {
  constexpr double vanishing = 1e-15;
  for (double& term : diagonal)
    if (std::abs(term) < vanishing) term = 1.0;
}

// `x` and `b` may be the same storage, as in `sd_solve_block2`. Pivots are not tested here; a
// breakdown that leaves infinities or NaN in the solution stops the run afterwards.
void eliminate(SparseFactors& factors, const SegmentValues& matrix, std::span<double> x, std::span<const double> b,
               bool info) {
  if (info)
    say({.fr = "                       RESOLUTION DIRECTE", .en = "                      DIRECT SYSTEM SOLVER"});
  factors.factorise(matrix);
  factors.substitute(x, b);
  if (!std::ranges::all_of(x, [](double value) { return std::isfinite(value); }))
    fail({.fr = "SD_SOLVE_1 : LA SOLUTION N'EST PAS FINIE", .en = "SD_SOLVE_1: THE SOLUTION IS NOT FINITE"});
}

/// `DSS_BLOCK_INDEX`. The merged segments come in five groups: those of A11; each point with its twin; those of A12,
/// then of A12 reversed; those of A22.
SparseFactors analyse_merged(int points, SegmentEnds segments) {
  std::vector<int> first;
  std::vector<int> second;
  const auto add_group = [&](std::span<const int> from, int from_shift, std::span<const int> to, int to_shift) {
    for (const int point : from) first.push_back(point + from_shift);
    for (const int point : to) second.push_back(point + to_shift);
  };
  // With 3 points and the single segment (0, 2), the groups are (0, 2); then (0, 3), (1, 4), (2,
  // 5); then (0, 5); then (2, 3); then (3, 5).
  add_group(segments.first, 0, segments.second, 0);
  for (int point = 0; point < points; ++point) {
    first.push_back(point);
    second.push_back(point + points);
  }
  add_group(segments.first, 0, segments.second, points);
  add_group(segments.second, 0, segments.first, points);
  add_group(segments.first, points, segments.second, points);
  return SparseFactors(2 * points, {first, second});
}

void check_block_kinds(const MatrixBlock& a) {
  const auto letter = [&](int member) { return static_cast<char>(a[member].offdiag_kind); };
  const auto refuse = [](const std::string& kinds) {
    fail({.fr = "SD_FABSG4 : CAS NON PREVU\n{}", .en = "SD_FABSG4: UNEXPECTED CASE\n{}"}, kinds);
  };
  if (!has_terms(a[0])) refuse(compose("TYPEXT1={}", letter(0)));
  // The two coupling matrices must be of one kind, because their terms are paired segment by
  // segment.
  if (!has_terms(a[1]) || letter(1) != letter(2)) refuse(compose("TYPEXT2={} TYPEXT3={}", letter(1), letter(2)));
  if (!has_terms(a[3])) refuse(compose("TYPEXT4={}", letter(3)));
}

}  // namespace

void DirectSolver::sd_solve_1(Vector& x, Matrix& a, const Vector& b, bool info, const FeMesh& mesh) {
  const TermCells segments = cells_of(a, mesh);
  // For any other kind of diagonal, `a.diag` is left alone and only the copy in `diagonal_` is
  // repaired.
  if (a.diag_kind == DiagonalKind::general) repair_diagonal(a.diag);
  diagonal_.clear();
  append_diagonal(diagonal_, a, b.size());
  repair_diagonal(diagonal_);

  const std::span<const double> upper = half_of(a, segments, Half::upper), lower = half_of(a, segments, Half::lower);
  if (a.links.empty()) {
    // The pattern is analysed only when the key is new. The key says nothing of the segments, so
    // they must be the same at every call for one discretisation.
    SparseFactors& factors = single_.try_emplace(a.elmlin, b.size(), ends_of(segments)).first->second;
    eliminate(factors, {diagonal_, upper, lower}, x, b, info);
    return;
  }
  // The links join the mesh's segments as segments of their own; the pattern holds while the same points are linked.
  const SegmentEnds ends = ends_of(segments);
  std::vector<std::pair<int, int>> pairs;
  for (const MatrixLink& link : a.links) pairs.emplace_back(link.first, link.second);
  auto found = linked_.find(a.elmlin);
  // The order of the pairs counts too, since the links' values are appended in that order. The
  // same links in another order are analysed again.
  if (found == linked_.end() || found->second.pairs != pairs) {
    std::vector<int> first(ends.first.begin(), ends.first.end()), second(ends.second.begin(), ends.second.end());
    for (const auto& [i, j] : pairs) {
      first.push_back(i);
      second.push_back(j);
    }
    // `emplace` would keep an entry that exists, so the outdated one has to go first.
    linked_.erase(a.elmlin);
    found = linked_.emplace(a.elmlin, LinkedFactors{pairs, SparseFactors(b.size(), {first, second})}).first;
  }
  upper_.assign(upper.begin(), upper.end());
  lower_.assign(lower.begin(), lower.end());
  // Halves at one address are the same terms. The system stays symmetric only if each link also
  // has equal values both ways, and then `upper_` is passed for both halves.
  bool symmetric = upper.data() == lower.data();
  for (const MatrixLink& link : a.links) {
    upper_.push_back(link.forward);
    lower_.push_back(link.backward);
    symmetric = symmetric && link.forward == link.backward;
  }
  eliminate(found->second.factors, {diagonal_, upper_, symmetric ? upper_ : lower_}, x, b, info);
}

/// Fills the merged values, in the order of `analyse_merged`.
void DirectSolver::sd_fabsg4(const MatrixBlock& a, int points, const FeMesh& mesh) {
  check_block_kinds(a);
  const TermCells segments = cells_of(a[0], mesh);
  // The term (i, j) of `forward` faces the term (j, i) of `backward`, which lies in the opposite
  // half.
  const auto add_group = [&](const Matrix& forward, Half half, const Matrix& backward) {
    std::ranges::copy(half_of(forward, segments, half), std::back_inserter(upper_));
    std::ranges::copy(half_of(backward, segments, opposite(half)), std::back_inserter(lower_));
  };
  for (auto* values : {&diagonal_, &upper_, &lower_}) values->clear();
  append_diagonal(diagonal_, a[0], points);
  append_diagonal(diagonal_, a[3], points);
  add_group(a[0], Half::upper, a[0]);
  // The segments from each point to its twin carry the diagonals of A12 and A21.
  append_diagonal(upper_, a[1], points);
  append_diagonal(lower_, a[2], points);
  add_group(a[1], Half::upper, a[2]);
  add_group(a[1], Half::lower, a[2]);
  add_group(a[3], Half::upper, a[3]);
}

void DirectSolver::sd_solve_block2(Block& x, const MatrixBlock& a, const Block& b, bool info, const FeMesh& mesh) {
  if (a[0].elmlin != a[3].elmlin)
    fail({.fr = "SD_SOLVE_BLOCK2 : MATRICES RECTANGULAIRES", .en = "SD_SOLVE_BLOCK2: RECTANGULAR MATRICES"});
  const int points = b[0].size();
  sd_fabsg4(a, points, mesh);
  // Only the merged copy is repaired; the block's own matrices stay as they are.
  repair_diagonal(diagonal_);
  unknown_.assign(b[0].begin(), b[0].end());
  unknown_.insert(unknown_.end(), b[1].begin(), b[1].end());

  const Discretisation elm = a[0].elmlin;
  // Testing first matters: the arguments of `emplace` are evaluated even if the key exists, which
  // would repeat the analysis.
  if (!merged_.contains(elm)) merged_.emplace(elm, analyse_merged(points, ends_of(cells_of(a[0], mesh))));
  // `unknown_` enters as the right-hand side and leaves as the solution. Symmetry is judged by
  // comparing all values, since the two arrays are filled separately.
  eliminate(merged_.at(elm), {diagonal_, upper_, upper_ == lower_ ? upper_ : lower_}, unknown_, unknown_, info);
  std::copy_n(unknown_.begin(), points, x[0].begin());
  std::copy_n(unknown_.begin() + points, points, x[1].begin());
}

}  // namespace quirval
