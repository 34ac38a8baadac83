/*
 * Sets the kind of bed condition at each boundary point from its type and the direction of the
 * flow across it. All segments are checked before `limtec` is touched.
 */
#include "sediment/bedload/bed_boundaries.h"

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

/// A segment takes its kind from either of its ends.
bool gives_segment_kind(BoundaryType type) {
  using enum BoundaryType;
  return type == wall || type == free || type == prescribed || type == replaced;
}

}  // namespace

void bedload_diffin(std::vector<ConditionKind>& limtec, const SedimentState& state, const FeMesh& mesh) {
  const MeshBoundary& boundary = mesh.boundary;
  const std::vector<BoundaryType>& liebor = state.boundary.liebor;
  for (int k = 0; k < mesh.npbound; ++k)
    if (!gives_segment_kind(liebor[k]) && !gives_segment_kind(liebor[boundary.next(k)]))
      fail({.fr = "DIFFIN_DUNARIS : CAS NON PREVU", .en = "DIFFIN_DUNARIS: UNEXPECTED CASE"});

  limtec.resize(mesh.npbound);
  for (int k = 0; k < mesh.npbound; ++k) {
    const int point = boundary.nbor[k];
    // Positive where the water leaves: velocity (1, 0) against a normal (-1, 0) gives -1, an
    // inflow.
    const double outflow = state.water.u2d[point] * boundary.xnebor(k, PointNormal::unit) +
                           state.water.v2d[point] * boundary.ynebor(k, PointNormal::unit);
    switch (liebor[k]) {
      case BoundaryType::wall: limtec[k] = ConditionKind::neumann; break;
      // At zero outflow the two open types differ: a prescribed point becomes `free`, a free one
      // `dirichlet`.
      case BoundaryType::prescribed: limtec[k] = outflow >= 0.0 ? ConditionKind::free : ConditionKind::dirichlet; break;
      case BoundaryType::free: limtec[k] = outflow <= 0.0 ? ConditionKind::dirichlet : ConditionKind::free; break;
      // `replaced` passes the segment check above but stops here.
      default: fail("DIFFIN_DUNARIS : POINT {I8} LITBOR= {I8} ?", k + 1, liebor[k]);
    }
  }
}

}  // namespace quirval::sediment
