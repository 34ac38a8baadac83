// Discharges along the sides of the triangles that move the same water as the finite element continuity equation.
// The discharge of a segment is positive from its first point to its second.
#pragma once

#include <optional>
#include <span>

#include "library/advection/tracers/transport_fields.h"

namespace quirval {

struct FeMesh;

/// How the three values of a triangle, each of which leaves one vertex, are laid on its sides.
enum class EdgeFluxOption {
  given = -1,  ///< value k already runs along side k
  centred = 0,
  least_largest = 1,  ///< centred, plus the circulation that makes the largest discharge least
  to_dominant = 2,    ///< to or from the vertex of the largest value: the N scheme
  limited = 3,        ///< upwind, and limited by an advected function: the PSI scheme
};

/// Adds the side values of `w(element, k)` to `flux`, which is cleared beforehand if `zero_first`.
void flux_ef_vf(std::span<double> flux, const Vector& w, const FeMesh& mesh, bool zero_first, EdgeFluxOption option,
                const Vector* advected = nullptr);

/// Multiplies the values of the segments that are shared with another subdomain.
void mult_interface_seg(std::span<double> values, double factor, const FeMesh& mesh);

/// Gives each of two subdomains half the whole discharge of the segments that they share.
void share_interface_fluxes(std::span<double> flux, const FeMesh& mesh);

/// The water that leaves each vertex of each element; a masked element moves none.
void element_water_fluxes(Vector& w, const CarryingFlow& flow, const Vector& flux_depth, const FeMesh& mesh);

/// The discharges of the segments, `flux` [segment], that move the flow's water: its own, if it gives them, or else
/// those of the velocity and `flux_depth` laid on the sides as `option` says, times the flow's limits. A segment shared
/// with another subdomain holds half of its discharge.
void segment_water_fluxes(std::span<double> flux, const CarryingFlow& flow, const Vector& flux_depth,
                          EdgeFluxOption option, const FeMesh& mesh);

/// The flow's own boundary discharges, or else those computed in `room`.
const Vector& boundary_water_fluxes(const CarryingFlow& flow, const Vector& flux_depth, const FeMesh& mesh,
                                    Vector& room);

/// The value that water entering at boundary point `k` brings, if it brings one: the prescribed value of a Dirichlet
/// point; at a wall point, the one prescribed at the liquid point beside it, whose velocity carries that water across
/// the wall segment between them. Otherwise the water takes the point's own value.
std::optional<double> entering_value(std::span<const ConditionKind> kinds, const Vector& prescribed, int k,
                                     const FeMesh& mesh);
inline std::optional<double> entering_value(const AdvectedField& field, int k, const FeMesh& mesh) {
  return entering_value(field.kinds, field.prescribed, k, mesh);
}

/// Puts values of the boundary at their points, 0 elsewhere, and completes the interfaces.
void spread_boundary_values(Vector& at_points, std::span<const double> values, const FeMesh& mesh);

}  // namespace quirval
