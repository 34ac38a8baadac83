/*
 * Turns the tracer's boundary types into solver conditions and segment masks, according to whether
 * the flow enters or leaves at each point. diffin comes first and works from the old values;
 * diffcl follows the advection, whose result it needs, and matters only for characteristics.
 */
#include "library/advection/tracers/tracer_conditions.h"

#include "frame/stop.h"
#include "library/mesh/mesh.h"

namespace quirval {
namespace {

using enum BoundaryType;

// The order of the tests is the priority: one wall end makes the whole segment wall, and a free
// end outranks a prescribed one.
Vector& mask_of_segment(TracerMasks& masks, BoundaryType first, BoundaryType second) {
  const auto has_end = [&](BoundaryType type) { return first == type || second == type; };
  if (has_end(wall)) return masks.wall;
  if (has_end(free)) return masks.free;
  if (has_end(prescribed)) return masks.prescribed;
  if (has_end(replaced)) return masks.replaced;
  fail({.fr = "DIFFIN : CAS NON PREVU", .en = "DIFFIN : UNEXPECTED CASE"});
}

}  // namespace

void diffin(TracerConditions& conditions, TracerBoundaryValues& boundary, const Vector& old_value,
            const BoundaryFlow& flow, AdvectionScheme scheme, const FeMesh& mesh) {
  const MeshBoundary& edge = mesh.boundary;
  // The sign of velocity times outward normal can swap the two types: a prescribed point with
  // outflow 0.5 acts as free, and a free point with -0.5 as prescribed. Zero changes nothing, and
  // litbor itself is not modified.
  const auto type_in_force = [&](int k) {
    const double outwards = flow.u[edge.nbor[k]] * edge.xnebor[k] + flow.v[edge.nbor[k]] * edge.ynebor[k];
    if (boundary.litbor[k] == prescribed && outwards > 0.0) return free;
    return boundary.litbor[k] == free && outwards < 0.0 ? prescribed : boundary.litbor[k];
  };

  TracerMasks& masks = conditions.masktr;
  for (Vector* mask : {&masks.prescribed, &masks.free, &masks.wall, &masks.replaced, &masks.not_wall}) mask->fill(0.0);
  for (int k = 0; k < mesh.npbound; ++k) {
    // No segment starts at a point that is its own successor, so its masks all stay 0.
    if (edge.next(k) == k) continue;
    const bool masked = flow.maskel != nullptr && edge.nelbor[k] != no_element;
    mask_of_segment(masks, type_in_force(k), type_in_force(edge.next(k)))[k] =
        masked ? (*flow.maskel)[edge.nelbor[k]] : 1.0;
    masks.not_wall[k] = 1.0 - masks.wall[k];
  }

  const bool characteristics = scheme == AdvectionScheme::characteristics;
  boundary.leaving.assign(characteristics ? mesh.npbound : 0, 0);
  for (int k = 0; k < mesh.npbound; ++k) {
    const BoundaryType type = type_in_force(k);
    // Water entering through a free point brings back the value the point had before.
    if (type == prescribed && boundary.litbor[k] == free) boundary.tbor[k] = old_value[edge.nbor[k]];
    if (characteristics) boundary.leaving[k] = type == free && boundary.litbor[k] == prescribed;
    // With characteristics a free point is imposed too; diffcl later supplies its value from the
    // advected field.
    if (type == prescribed || (type == free && characteristics))
      conditions.limtra[k] = ConditionKind::dirichlet;
    else if (type == free || type == wall)
      conditions.limtra[k] = type == free ? ConditionKind::free : ConditionKind::neumann;
    else
      fail("DIFFIN: POINT {I6} LITBOR= {I6} ?????", k + 1, boundary.litbor[k]);
  }
  // Comes last so that it overrides whatever the loop chose for these points.
  for (const int k : flow.thompson_points) conditions.limtra[k] = ConditionKind::dirichlet;
}

void diffcl(TracerBoundaryValues& boundary, const Vector& advected, AdvectionScheme scheme, const FeMesh& mesh) {
  if (scheme != AdvectionScheme::characteristics) return;
  for (int k = 0; k < mesh.npbound; ++k)
    if (boundary.litbor[k] == free) boundary.tbor[k] = advected[mesh.boundary.nbor[k]];
}

}  // namespace quirval
