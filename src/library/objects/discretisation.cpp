/*
 * Answers questions about a discretisation in two ways. Its dimension and its boundary depend on
 * the code alone and come from switches, whereas sizes depend on the mesh: they are computed once
 * into a table indexed by the code, and the ixor queries then read one column of it. Each query
 * hands its own name to the row lookup, so that a refused code is reported under that name.
 */
#include "library/objects/discretisation.h"

#include "frame/stop.h"

namespace quirval {
namespace {

using enum Discretisation;

[[noreturn]] void refuse_element(const char* routine, Discretisation elm) {
  fail({.fr = "{} (IXOR) : {I6} ELEMENT NON PREVU", .en = "{} (IXOR) : {I6} ELEMENT NOT IMPLEMENTED"}, routine, elm);
}

[[noreturn]] void refuse_argument(const char* query, Discretisation elm) {
  fail({.fr = "{} : MAUVAIS ARGUMENT : {I6}", .en = "{}: WRONG ARGUMENT: {I6}"}, query, elm);
}

}  // namespace

// The dimension is that of the element's own shape: a boundary triangle gives 2 although it bounds
// a solid.
int dimens(Discretisation elm) {
  switch (elm) {
    case per_boundary_segment:
    case boundary_linear:
    case boundary_quadratic: return 1;
    case per_triangle:
    case linear:
    case quasi_bubble:
    case quadratic:
    case six_point_triangle:
    case per_quadrilateral:
    case quadrilateral:
    case per_lateral_triangle:
    case lateral_triangle:
    case per_lateral_quadrilateral:
    case lateral_quadrilateral:
    case per_boundary_triangle:
    case boundary_triangle: return 2;
    case per_tetrahedron:
    case tetrahedron:
    case per_prism:
    case prism:
    case per_cut_tetrahedron:
    case cut_tetrahedron: return 3;
    default: refuse_element("DIMENS", elm);
  }
}

// `kind` changes the answer only for prisms and cut tetrahedra. Codes that are themselves
// boundaries stop the run.
Discretisation ielbor(Discretisation elm, BoundaryKind kind) {
  const bool lateral = kind == BoundaryKind::lateral;
  switch (elm) {
    case per_triangle:
    case per_quadrilateral: return per_boundary_segment;
    case linear:
    case quasi_bubble:
    case quadrilateral: return boundary_linear;
    case quadratic: return boundary_quadratic;
    case per_tetrahedron: return per_boundary_triangle;
    case tetrahedron: return boundary_triangle;
    case per_prism: return lateral ? per_lateral_quadrilateral : per_triangle;
    case prism: return lateral ? lateral_quadrilateral : linear;
    case per_cut_tetrahedron: return lateral ? per_lateral_triangle : per_triangle;
    case cut_tetrahedron: return lateral ? lateral_triangle : linear;
    default: refuse_element("IELBOR", elm);
  }
}

DiscTable fill_disc_table(const MeshCounts& counts) {
  // The names bind by position, so they must follow the order of the fields of MeshCounts.
  const auto [npoin, npbound, nelem, nsegbound, nplan, neleb] = counts;
  // Three sides per triangle count an inner side twice and a boundary side once; adding the
  // boundary sides makes each count twice before the halving. Two triangles that form a square
  // give (4 + 3 * 2) / 2 = 5.
  const int sides = (nsegbound + 3 * nelem) / 2;
  const int layers = nplan - 1;

  DiscTable table;
  // In the rows below, a quadratic triangle has 15 segments: three along each side, shared with
  // the neighbour, and six inside, hence 3 * sides + 6 * nelem.
  const auto set = [&](Discretisation elm, DiscTable::Row row) { table.rows_[code_of(elm)] = row; };
  set(per_boundary_segment, {npbound, 0, 1, 0, 0});
  set(boundary_linear, {npbound, npbound, 2, 0, 1});
  set(boundary_quadratic, {2 * npbound, 0, 3, 0, 0});
  set(per_triangle, {nelem, 0, 1, 3, 0});
  set(linear, {npoin, sides, 3, 3, 3});
  set(quasi_bubble, {npoin + nelem, sides + 3 * nelem, 4, 3, 6});
  set(quadratic, {npoin + sides, 3 * sides + 6 * nelem, 6, 3, 15});
  set(six_point_triangle, {npoin + sides, 3 * sides + 3 * nelem, 6, 3, 12});
  set(per_quadrilateral, {nelem, 0, 1, 4, 0});
  set(quadrilateral, {npoin, 0, 4, 4, 0});
  set(per_tetrahedron, {nelem, 0, 1, 4, 0});
  set(tetrahedron, {npoin, npbound + 3 * npoin + nelem + 3 * neleb / 2, 4, 4, 6});
  set(per_boundary_triangle, {neleb, 0, 1, 3, 0});
  set(boundary_triangle, {npbound, npbound + 3 * neleb / 2, 3, 3, 3});
  // With a single plane the layered rows stay 0. Each side gives one segment per plane and, in
  // each layer, two diagonals in a prism but one in cut tetrahedra: for three planes 3 + 2 * 2 = 7
  // = 3 * 3 - 2, and 3 + 2 = 5 = 2 * 3 - 1.
  if (layers > 0) {
    set(per_prism, {nelem * layers, 0, 1, 5, 15});
    set(prism, {npoin * nplan, npoin * layers + sides * (3 * nplan - 2), 6, 5, 15});
    set(per_cut_tetrahedron, {3 * nelem * layers, 0, 1, 4, 0});
    set(cut_tetrahedron, {npoin * nplan, npoin * layers + sides * (2 * nplan - 1), 4, 4, 6});
    set(per_lateral_triangle, {2 * npbound * layers, 0, 1, 3, 0});
    set(lateral_triangle, {npbound * nplan, 0, 3, 3, 3});
    set(per_lateral_quadrilateral, {npbound * layers, 0, 1, 4, 0});
    set(lateral_quadrilateral, {npbound * nplan, 0, 4, 4, 0});
  }
  return table;
}

const DiscTable::Row& DiscTable::row(Discretisation elm, const char* query) const {
  // The lower bound matters too: `none` is -1000 and must not index the array.
  if (code_of(elm) < 0 || code_of(elm) >= std::ssize(rows_)) refuse_argument(query, elm);
  return rows_[code_of(elm)];
}

int ixor_nbpts(Discretisation elm, const DiscTable& table) { return table.row(elm, "IXOR_NBPTS").points; }

int ixor_nbmpts(Discretisation elm, const DiscTable& table) { return table.row(elm, "IXOR_NBMPTS").points; }

int ixor_nbseg(Discretisation elm, const DiscTable& table) {
  if (elm == lateral_quadrilateral) refuse_argument("IXOR_NBSEG", elm);
  return table.row(elm, "IXOR_NBSEG").segments;
}

int ixor_nbpel(Discretisation elm, const DiscTable& table) { return table.row(elm, "IXOR_NBPEL").points_per_element; }

int ixor_nbfel(Discretisation elm, const DiscTable& table) { return table.row(elm, "IXOR_NBFEL").faces_per_element; }

int ixor_nbsegel(Discretisation elm, const DiscTable& table) {
  return table.row(elm, "IXOR_NBSEGEL").segments_per_element;
}

}  // namespace quirval
