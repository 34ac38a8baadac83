/*
 * Computes how much one class raises or lowers the bed in a substep, by handing its element fluxes
 * to an edge-based solver that treats the erodible volume as if it were a water depth. The
 * boundary fluxes and conditions are prepared first because the solver takes them as input, and
 * the starting volume is subtracted at the end to leave the evolution.
 */
#include "sediment/bedload/exner_elements.h"

#include "library/elements/vectors/vector.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {

FiniteElementExner::FiniteElementExner(const FeMesh& mesh)
    : mesh_(mesh),
      solver_(mesh),
      flodel_(mesh.nsegment),
      flulim_(mesh.nsegment),
      kinds_(mesh.npbound),
      prescribed_(mesh.npbound) {}

void FiniteElementExner::bedload_solvs_fe(int grain, const Vector& erodible, std::span<const ConditionKind> limtec,
                                          const SedimentSettings& settings, SedimentState& state) {
  const SolidDischarge& discharge = state.bedload.of_class[grain];
  const BoundaryValues& given = state.boundary;
  Vector& flbcla = state.flbcla[grain];
  Vector& evolution = state.bedload.class_evolution[grain];

  vector(flbcla, '=', "FLUBOR", Discretisation::boundary_linear,
         {.u = discharge.x, .v = discharge.y, .maskel = given.mask}, mesh_);
  for (int k = 0; k < mesh_.npbound; ++k) {
    const bool fed = given.liqbor[k] == BoundaryType::prescribed;
    // Boundary fluxes count as positive when leaving, whereas the given discharge enters: 0.002
    // m³/s supplied becomes −0.002.
    if (fed) flbcla[k] = -given.qbor[grain][k];
    // Where the flux is given, the point is left free so that no bed level is imposed on it as
    // well.
    kinds_[k] = fed ? ConditionKind::free : limtec[k];
    // The given evolution includes pores. With 0.01 m and a porosity of 0.4, the point must end
    // 0.006 m above its present erodible volume.
    prescribed_[k] = erodible[mesh_.boundary.nbor[k]] + given.ebor[grain][k] * settings.bed.one_minus_porosity();
  }
  solver_.edge_positive_solver({.h = evolution,
                                .hn = erodible,
                                .flodel = flodel_,
                                .flulim = flulim_,
                                .flbor = flbcla,
                                .unsv2d = state.areas.unsv2d,
                                .dt = state.clock.subiteration_dt,
                                .kinds = kinds_,
                                .hbor = prescribed_,
                                .element_fluxes = &element_fluxes(discharge, state.masks),
                                .sweeps = {.max_iterations = settings.positive_max_iter},
                                .code_name = "DUNARIS",
                                .listed = state.clock.last_subiteration});
  // The solver leaves the final volume in evolution; only its change is wanted.
  os<"X=X-Y">({.x = evolution, .y = erodible});
}

const Vector& FiniteElementExner::element_fluxes(const SolidDischarge& discharge, const DryMasks& masks) const {
  Vector& leaving = mesh_.work.w;
  vectos("VGRADP", Discretisation::linear, {.xmul = -1.0, .u = discharge.x, .v = discharge.y}, mesh_, leaving);
  // A null mask means that no element is dry. Otherwise the zeros of the mask stop dry elements
  // from exchanging grains.
  if (const Vector* wet = masks.element_mask())
    for (int k = 0; k < 3; ++k)
      for (int element = 0; element < mesh_.nelem; ++element) leaving(element, k) *= (*wet)[element];
  return leaving;
}

}  // namespace quirval::sediment
