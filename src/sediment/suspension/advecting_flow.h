// The movement of water that carries one class in suspension.
#pragma once

#include "sediment/setup/flow_fields.h"
#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

class AdvectingFlow {
 public:
  /// The mesh must outlive this object.
  explicit AdvectingFlow(const FeMesh& mesh);

  /// Takes the velocity of the flow module's continuity equation if it has one, or else the depth-averaged velocity.
  /// With the convection correction, sand goes slower than the water.
  void choose_velocity(const SedimentState& state, const SedimentSettings& settings, const FlowFields& flow,
                       const Vector& zref, int grain);

  /// Sets `moves_flow_water`, `start_depth` and `end_depth` for `grain`.
  void take_depths(const SedimentState& state, const SedimentSettings& settings, const FlowFields& flow, int grain);

  /// Sets `flbors`, once the velocity is chosen, and the depths. `not_wall` is 1 on the open boundary segments.
  void take_water_balance(const SedimentState& state, const SedimentSettings& settings, const FlowFields& flow,
                          const Vector& not_wall, int grain);

  Vector uconv, vconv;  ///< m/s
  LinearSystem advection_system = LinearSystem::coupled;
  bool takes_surface_flux = false;   ///< the flow's velocity lacks dm1 · grad(zconv), and this water takes it too
  bool corrected = false;            ///< the fluxes no longer satisfy the continuity equation of the water
  bool flux_limiter_in_use = false;  ///< the correction is in `flulim`, not in the velocity
  Vector flulim;                     ///< [segment]: the factor of its flux
  Vector flbors;                     ///< [boundary point]: discharge that leaves, m³/s
  /// The edge schemes carry the load in the flow's own water: the discharges of its segments, which its treatment of
  /// the flats has kept from taking more than a point holds and which pass no masked element, and its depths, with
  /// nothing added at dry points.
  bool moves_flow_water = false;
  Vector start_depth;                 ///< m: the depth in which the step finds the load
  const Vector* end_depth = nullptr;  ///< m: the depth in which it leaves it

 private:
  void suspension_conv_correction(const SedimentState& state, const SedimentSettings& settings, const Vector& zref,
                                  double settling_velocity);

  const FeMesh& mesh_;
  Vector conv_factor_;
};

}  // namespace quirval::sediment
