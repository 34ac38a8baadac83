/*
 * Copies the rows of the boundary-conditions file into the boundary arrays of the flow, fills in
 * the middles of quadratic segments and corrects the normals where a liquid boundary meets a wall.
 * complim averages the end values that store_boundary_rows puts in place, so it has to come after
 * it. The middle of segment k is kept at index npbound + k.
 */
#include "hydro/setup/boundary_setup.h"

#include "frame/stop.h"

namespace quirval::hydro {
namespace {

using enum BoundaryType;

// Between unequal ends, the first type of the list that either end has wins, so the order of the
// list matters: prescribed_velocity beside free gives prescribed_velocity. Two different types
// that are both outside the list end in fail, whose message counts k from 1.
BoundaryType middle_type(BoundaryType start, BoundaryType end, int k) {
  if (start == end) return start;
  for (const BoundaryType stronger : {wall, adhesion, prescribed_velocity, free, replaced})
    if (start == stronger || end == stronger) return stronger;
  fail("CONDITION INITIALE QUADRATIQUE DE U K {} NON PREVUE POUR LIUBOR = {} ET LIUBOR(K+1) = {}", k + 1, start, end);
}

/// Does nothing for an unknown whose boundary has no middles.
void complete_middles(std::span<BoundaryType> types, std::initializer_list<Vector*> values, const FeMesh& mesh) {
  if (std::ssize(types) == mesh.npbound) return;
  for (int k = 0; k < mesh.npbound; ++k) {
    const int next = mesh.boundary.next(k);
    if (next == k) continue;
    types[mesh.npbound + k] = middle_type(types[k], types[next], k);
    for (Vector* value : values) (*value)[mesh.npbound + k] = 0.5 * ((*value)[k] + (*value)[next]);
  }
}

}  // namespace

void store_boundary_rows(FlowState& state, std::span<const BoundaryRow> rows) {
  BoundaryValues& boundary = state.boundary;
  for (int k = 0; k < std::ssize(rows); ++k) {
    const BoundaryRow& row = rows[k];
    boundary.lihbor[k] = row.lihbor;
    boundary.liubor[k] = row.liubor;
    boundary.livbor[k] = row.livbor;
    boundary.hbor[k] = row.hbor;
    boundary.ubor(k, 0) = boundary.ubor(k, 1) = row.ubor;
    boundary.vbor(k, 0) = boundary.vbor(k, 1) = row.vbor;
    boundary.bndcol[k] = row.label;
    boundary.numliq[k] = row.numliq;
    state.friction.chbord[k] = row.chbord;
    for (TracerFields& tracer : state.tracers) {
      tracer.boundary.litbor[k] = row.litbor;
      tracer.boundary.tbor[k] = row.tbor;
      tracer.boundary.atbor[k] = row.atbor;
      tracer.boundary.btbor[k] = row.btbor;
    }
  }
}

void complim(FlowState& state, const FeMesh& mesh) {
  BoundaryValues& boundary = state.boundary;
  complete_middles(boundary.lihbor, {&boundary.hbor}, mesh);
  complete_middles(boundary.liubor, {&boundary.ubor, &state.friction.chbord}, mesh);
  complete_middles(boundary.livbor, {&boundary.vbor}, mesh);
  for (TracerFields& tracer : state.tracers)
    complete_middles(tracer.boundary.litbor, {&tracer.boundary.tbor, &tracer.boundary.atbor, &tracer.boundary.btbor},
                     mesh);

  // The averages are taken whatever the types of the ends, so what the middle's own type does not
  // use is cleared only now. Friction stays if either velocity component has the wall type.
  for (int k = mesh.npbound; k < std::ssize(boundary.liubor); ++k) {
    if (boundary.liubor[k] != wall && boundary.livbor[k] != wall) state.friction.chbord[k] = 0.0;
    if (!prescribes_velocity(boundary.liubor[k])) boundary.ubor[k] = 0.0;
    if (!prescribes_velocity(boundary.livbor[k])) boundary.vbor[k] = 0.0;
    boundary.ubor(k, 1) = boundary.ubor[k];
    boundary.vbor(k, 1) = boundary.vbor[k];
  }
  for (TracerFields& tracer : state.tracers)
    for (int k = 0; k < mesh.npbound; ++k)
      if (tracer.boundary.litbor[k] != prescribed) tracer.boundary.tbor[k] = 0.0;
}

void cornor(MeshBoundary& boundary, std::span<const BoundaryType> lihbor) {
  for (int k = 0; k < boundary.lgseg.size(); ++k) {
    const bool wall_before = lihbor[boundary.previous(k)] == wall;
    const bool wall_after = lihbor[boundary.next(k)] == wall;
    if (lihbor[k] == wall || wall_before == wall_after) continue;
    // Segment k runs from point k to the next, so after a wall the liquid segment is the point's
    // own, and before a wall it is the preceding one. With walls on both sides or on neither, the
    // normal stays.
    const int liquid_segment = wall_before ? k : boundary.previous(k);
    boundary.xnebor[k] = boundary.xsgbor[liquid_segment];
    boundary.ynebor[k] = boundary.ysgbor[liquid_segment];
  }
}

}  // namespace quirval::hydro
