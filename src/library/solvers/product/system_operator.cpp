/*
 * Selects a storage form for the matrix of a system and makes the products with it. A single
 * matrix is repacked into slices; a block is gathered by segment and swept in one pass if its
 * members allow, and otherwise multiplied member by member. `prepare` copies terms, so it must
 * precede the products and be repeated when the matrix changes. Each product adds the links after
 * the main terms and completes the interfaces last.
 */
#include "library/solvers/product/system_operator.h"

#include "frame/parallel.h"
#include "library/matrix/matvec.h"
#include "library/matrix/segment_assembly.h"
#include "library/mesh/field_ops.h"
#include "library/mesh/interfaces.h"
#include "library/mesh/mesh.h"
#include "library/objects/vector_ops.h"
#include "library/solvers/product/segment_sweep.h"

namespace quirval {

void SystemOperator::prepare(const MatrixBlock& a, const FeMesh& mesh, bool with_transpose) {
  mesh_ = &mesh;
  members_.clear();
  linked_.clear();
  const int n = a.size() == 1 ? 1 : a.size() == 4 ? 2 : 3;
  for (int k = 0; k < a.size(); ++k) {
    members_.push_back(&a[k]);
    // Of nine members, k = 5 is row 1, column 2. The links are taken from the original member, so
    // they remain reachable when a gathered copy replaces it.
    if (!a[k].links.empty()) linked_.push_back({k / n, k % n, &a[k].links});
  }
  if (a.size() == 1) {
    pack_single(with_transpose);
    form_ = Form::sliced;
  } else {
    gather_into_segments();
    form_ = can_sweep_segments(members_) ? Form::segment_sweep : Form::member_by_member;
  }
}

void SystemOperator::pack_single(bool with_transpose) {
  const Matrix& a = *members_[0];
  const TermCells cells = cells_of(a, *mesh_);
  const int points = ixor_nbpts(a.elmlin, mesh_->disc_table);
  // The pattern is built only the first time a discretisation and storage mode occur, and is
  // reused by later calls. Map entries do not move, so the address kept by `sliced_` stays valid.
  const SlicedPattern& pattern = patterns_.try_emplace({a.elmlin, a.storage_mode}, points, cells).first->second;
  sliced_.pack(a, cells, pattern, Sense::direct);
  // A matrix that is not general serves as its own transpose, and `matrbl` makes the same test.
  if (with_transpose && a.offdiag_kind == OffDiagonalKind::general)
    sliced_transpose_.pack(a, cells, pattern, Sense::transposed);
}

/// A side is shared by two elements, so storage by segment has half the terms.
void SystemOperator::gather_into_segments() {
  for (std::size_t k = 0; k < members_.size(); ++k) {
    const Matrix& member = *members_[k];
    if (member.storage_mode == StorageMode::by_segment) continue;
    Matrix& gathered = by_segment_[k];
    gathered.storage_mode = StorageMode::by_segment;
    gathered.diag_kind = member.diag_kind;
    gathered.diag = member.diag;
    assex3(gathered, member, mesh_->segments, {}, *mesh_);
    members_[k] = &gathered;
  }
}

void SystemOperator::multiply_members(Block& x, const Block& y, Sense sense) const {
  const int n = x.size();
  // The products below only add to X.
  os<"X=0">({.x = x});
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (sense == Sense::direct)
        matvec<"X=X+AY">({.x = x[i], .a = *members_[i * n + j], .y = y[j]}, *mesh_);
      else
        matvec<"X=X+TAY">({.x = x[i], .a = *members_[j * n + i], .y = y[j]}, *mesh_);
    }
  }
}

void SystemOperator::matrbl(Block& x, const Block& y, Sense sense) const {
  switch (form_) {
    case Form::sliced: {
      const bool differs = sense == Sense::transposed && members_[0]->offdiag_kind == OffDiagonalKind::general;
      (differs ? sliced_transpose_ : sliced_).multiply(x[0], y[0]);
      break;
    }
    case Form::segment_sweep: sweep_segments(x, members_, y, cells_of(*members_[0], *mesh_), sense); break;
    case Form::member_by_member: multiply_members(x, y, sense); break;
  }
  // Links come before the interface sum so that their contributions are shared between processors
  // too.
  add_links(x, y, sense);
  if (several_processors()) parcom(x, InterfaceMode::sum, *mesh_);
}

void SystemOperator::add_links(Block& x, const Block& y, Sense sense) const {
  for (const Linked& member : linked_) {
    const bool direct = sense == Sense::direct;
    Vector& result = x[direct ? member.row : member.column];
    const Vector& operand = y[direct ? member.column : member.row];
    for (const MatrixLink& link : *member.links) {
      // With forward 2, backward 3 and operand values 10 at the first point and 20 at the second,
      // the direct product adds 40 and 30, the transposed one 60 and 20.
      result[link.first] += (direct ? link.forward : link.backward) * operand[link.second];
      result[link.second] += (direct ? link.backward : link.forward) * operand[link.first];
    }
  }
}

double SystemOperator::product_and_energy(Block& x, const Block& y) const {
  // The energy computed along with the product holds only if nothing is added to X afterwards,
  // hence no links and no interfaces.
  if (form_ == Form::sliced && linked_.empty() && !several_processors()) return sliced_.multiply(x[0], y[0]);
  matrbl(x, y);
  return p_dots(y, x, *mesh_);
}

}  // namespace quirval
