#include "library/matrix/segment_assembly.h"

#include <algorithm>

#include "frame/stop.h"
#include "library/matrix/couplings.h"

namespace quirval {
namespace {

/// The kernels go by their pairs, with _S or _Q for a square one: as3_1111_s, as3_1111_q, as3_1112, as3_1113, as3_1211,
/// as3_1311 and so on. Tetrahedra of both kinds share as3_3131.
constexpr LocalPair assembled_pairs[] = {{11, 11}, {11, 12}, {11, 13}, {12, 11}, {12, 12}, {13, 11},
                                         {13, 13}, {31, 31}, {51, 51}, {41, 41}, {81, 81}};

void check_source(const Matrix& source, const MeshSegments& segments, const FeMesh& mesh) {
  const bool by_element = source.storage_mode == StorageMode::by_element;
  const bool known = std::ranges::count(assembled_pairs, LocalPair{code_of(source.elmlin), code_of(source.elmcol)}) > 0;
  // The segments of the mesh are those of its own elements; of the lower dimensions, boundary triangles alone have
  // some.
  const bool on_domain = !lives_on_boundary(source.elmlin, mesh) ||
                         source.elmlin == Discretisation::boundary_triangle ||
                         source.elmcol == Discretisation::boundary_triangle;
  if (by_element && known && on_domain && !segments.eltseg.empty()) return;

  say({.fr = "ASSEX3 (IXOR) : MATRICE M (NOM REEL : {A6})", .en = "ASSEX3 (IXOR) : MATRIX  M (REAL NAME:{A6})"},
      source.name);
  if (!by_element)
    fail({.fr = "                STOCKAGE NON PREVU : {I6}", .en = "                UNEXPECTED STORAGE: {I6}"},
         source.storage_mode);
  fail({.fr = "                IELM1 = {I6} IELM2 = {I6}\n                CAS NON PREVU",
        .en = "                IELM1 = {I6} IELM2 = {I6}\n                THIS CASE IS NOT IMPLEMENTED"},
       source.elmlin, source.elmcol);
}

/// Adds one local segment of the elements from `begin` up to `end`.
template <class Weight>
void add_local_segment(std::span<double> xm, const Matrix& source, const ElementShape& shape, LocalPair pair,
                       std::span<const int> eltseg, std::span<const Orientation> oriseg, int half, int begin, int end,
                       Weight weight) {
  const auto [p, q] = pair;
  if (shape.symmetric || shape.has(p, q) != shape.has(q, p)) {
    const std::span<const double> terms = source.offdiag.column(shape.has(p, q) ? shape.term(p, q) : shape.term(q, p));
    const std::span<double> sums = xm.subspan(shape.symmetric ? 0 : half);
    for (int e = begin; e < end; ++e) sums[eltseg[e]] += weight(e) * terms[e];
  } else if (shape.has(p, q)) {
    const std::span<const double> along = source.offdiag.column(shape.term(p, q));
    const std::span<const double> against = source.offdiag.column(shape.term(q, p));
    for (int e = begin; e < end; ++e) {
      const int shift = (static_cast<int>(oriseg[e]) - static_cast<int>(Orientation::forward)) * half;
      xm[eltseg[e] + shift] += weight(e) * along[e];
      xm[eltseg[e] + half - shift] += weight(e) * against[e];
    }
  }
}

}  // namespace

void assex3(Matrix& target, const Matrix& source, const MeshSegments& segments, std::span<const double> mask,
            const FeMesh& mesh) {
  check_source(source, segments, mesh);
  target.elmlin = source.elmlin;
  target.elmcol = source.elmcol;
  shape_off_diagonal(target, source.offdiag_kind, mesh);
  if (source.offdiag_kind == OffDiagonalKind::zero) return;
  target.offdiag.fill(0.0);

  const ElementShape shape = element_shape(source, mesh);
  const Discretisation richer = std::max(source.elmlin, source.elmcol);
  const std::span<const LocalPair> pairs =
      richer == Discretisation::boundary_triangle ? boundary_triangle_segments : local_segments(richer);
  const int half = ixor_nbseg(std::min(source.elmlin, source.elmcol), mesh.disc_table);

  // A few elements at a time, so that the segments which they share stay in the cache.
  constexpr int chunk = 256;
  const int elements = source.offdiag.size();
  const auto add_all = [&](auto weight) {
    for (int begin = 0; begin < elements; begin += chunk)
      for (int k = 0; k < std::ssize(pairs); ++k)
        add_local_segment(target.offdiag, source, shape, pairs[k], segments.eltseg.column(k), segments.oriseg.column(k),
                          half, begin, std::min(begin + chunk, elements), weight);
  };
  if (mask.empty())
    add_all([](int) { return 1.0; });
  else
    add_all([mask](int element) { return mask[element]; });
}

}  // namespace quirval
