/*
 * Balances the bedload of one class over the cell around each point. bedload_nerbed_vf runs first:
 * it compares possible outflows with the grains available, marks the points at risk and may reduce
 * their discharge. bedload_solvs_vf then uses those marks, kept in breach_, to choose between
 * centred and upwind fluxes, so both calls must concern the same class and substep. Both go
 * through the same wet interfaces.
 */
#include "sediment/bedload/exner_volumes.h"

#include <algorithm>

#include "library/mesh/interfaces.h"
#include "library/objects/vector_ops.h"

namespace quirval::sediment {
namespace {

/// The interface between two cells, and what the discharge of either end would carry from the first to the second,
/// m³/s.
struct Interface {
  // A positive flux runs from first to second, a negative one the other way.
  int first = 0, second = 0;
  double first_flux = 0.0, second_flux = 0.0;

  double centred_flux() const { return 0.5 * (first_flux + second_flux); }
};

template <class Visit>
void for_wet_interfaces(const SolidDischarge& discharge, const DryMasks& masks, const FeMesh& mesh, Visit visit) {
  const DualCells& cells = *mesh.cells;
  const Vector* wet = masks.point_mask();
  for (int segment = 0; segment < mesh.nsegment; ++segment) {
    const int first = mesh.segments.gloseg(segment, 0), second = mesh.segments.gloseg(segment, 1);
    // One dry end is enough to close the interface; a null mask means that every point is wet.
    if (wet && ((*wet)[first] == 0.0 || (*wet)[second] == 0.0)) continue;
    const auto flux = [&](int point) {
      return (discharge.x[point] * cells.vnoin(segment, 0) + discharge.y[point] * cells.vnoin(segment, 1)) *
             cells.vnoin(segment, 2);
    };
    visit(Interface{first, second, flux(first), flux(second)});
  }
}

// The scaled normal includes the boundary length, so the result is a flux, positive when leaving
// the domain.
double boundary_outflow(const SolidDischarge& discharge, const MeshBoundary& boundary, int k) {
  const int point = boundary.nbor[k];
  return discharge.x[point] * boundary.xnebor(k, PointNormal::scaled) +
         discharge.y[point] * boundary.ynebor(k, PointNormal::scaled);
}

}  // namespace

FiniteVolumeExner::FiniteVolumeExner(const FeMesh& mesh)
    : mesh_(mesh),
      largest_outflow_(zero_vector("OUTMAX", Discretisation::linear, mesh.disc_table)),
      upwind_outflow_(zero_vector("OUTUPW", Discretisation::linear, mesh.disc_table)),
      net_outflow_(zero_vector("OUTNET", Discretisation::linear, mesh.disc_table)),
      breach_(mesh.npoin) {}

void FiniteVolumeExner::bedload_nerbed_vf(SolidDischarge& discharge, const Vector& erodible,
                                          std::span<const ConditionKind> limtec, const SedimentState& state) {
  largest_outflow_.fill(0.0);
  upwind_outflow_.fill(0.0);
  for_wet_interfaces(discharge, state.masks, mesh_, [&](const Interface& face) {
    const double centred = face.centred_flux();
    // Takes the larger of the centred and upwind losses, since either may be used later. End
    // fluxes of 1 and 5 give a centred 3: the first point counts 3 here but only 1 upwind, so
    // upwinding alone may be enough to protect it.
    largest_outflow_[face.first] += std::max({centred, face.first_flux, 0.0});
    largest_outflow_[face.second] -= std::min({centred, face.second_flux, 0.0});
    if (centred > 0.0) upwind_outflow_[face.first] += face.first_flux;
    if (centred < 0.0) upwind_outflow_[face.second] -= face.second_flux;
  });
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (limtec[k] != ConditionKind::free) continue;
    const double outflow = std::max(boundary_outflow(discharge, mesh_.boundary, k), 0.0);
    largest_outflow_[mesh_.boundary.nbor[k]] += outflow;
    upwind_outflow_[mesh_.boundary.nbor[k]] += outflow;
  }
  // Shared points need the outflow of all subdomains before the comparison, or each side could
  // decide differently.
  parcom_nodes({largest_outflow_, upwind_outflow_}, InterfaceMode::sum, mesh_);

  for (int point = 0; point < mesh_.npoin; ++point) {
    // The rate that would empty the layer in one substep: 0.01 m over 2 m² in 10 s is 0.002 m³/s.
    // A negative volume counts as nothing available.
    const double available = std::max(erodible[point] * state.areas.v2dpar[point] / state.clock.subiteration_dt, 0.0);
    breach_[point] = largest_outflow_[point] > available;
    if (!breach_[point] || upwind_outflow_[point] <= available) continue;
    // The test above guarantees a positive divisor. With 0.002 available and 0.008 leaving, the
    // discharge is cut to a quarter; norm and components shrink together to stay consistent.
    const double reduction = available / upwind_outflow_[point];
    for (Vector* component : {&discharge.norm, &discharge.x, &discharge.y}) (*component)[point] *= reduction;
  }
}

void FiniteVolumeExner::bedload_solvs_vf(int grain, std::span<const ConditionKind> limtec, double one_minus_porosity,
                                         SedimentState& state) {
  const SolidDischarge& discharge = state.bedload.of_class[grain];
  const BoundaryValues& given = state.boundary;
  const double dt = state.clock.subiteration_dt;
  Vector& flbcla = state.flbcla[grain];
  Vector& evolution = state.bedload.class_evolution[grain];

  net_outflow_.fill(0.0);
  for_wet_interfaces(discharge, state.masks, mesh_, [&](const Interface& face) {
    double flux = face.centred_flux();
    if (flux > 0.0 && breach_[face.first])
      flux = face.first_flux;
    else if (flux < 0.0 && breach_[face.second])
      flux = face.second_flux;
    // What one cell loses the other gains, so interfaces neither create nor destroy grains.
    net_outflow_[face.first] += flux;
    net_outflow_[face.second] -= flux;
  });
  for (int k = 0; k < mesh_.npbound; ++k) {
    if (given.liqbor[k] == BoundaryType::prescribed)
      flbcla[k] = -given.qbor[grain][k];
    else
      flbcla[k] = limtec[k] == ConditionKind::neumann ? 0.0 : boundary_outflow(discharge, mesh_.boundary, k);
    net_outflow_[mesh_.boundary.nbor[k]] += flbcla[k];
  }
  parcom(net_outflow_, InterfaceMode::sum, mesh_);
  os<"X=CYZ">({.x = evolution, .y = net_outflow_, .z = state.areas.unsv2d, .c = -dt});

  for (int k = 0; k < mesh_.npbound; ++k) {
    if (limtec[k] != ConditionKind::dirichlet || given.liqbor[k] == BoundaryType::prescribed) continue;
    const int point = mesh_.boundary.nbor[k];
    const double prescribed = given.ebor[grain][k] * one_minus_porosity;
    // Corrects the boundary flux so that it accounts for the imposed evolution, and must precede
    // the overwrite below. Raising 0.002 m to 0.005 m over 2 m² in 10 s takes 0.0006 m³/s more
    // inflow.
    flbcla[k] -= (prescribed - evolution[point]) * state.areas.volu2d[point] / dt;
    evolution[point] = prescribed;
  }
}

}  // namespace quirval::sediment
