// The explicit upwind schemes that carry a field along the segments, with the water of the continuity equation. They
// work on the vertices alone, and apply the sources and the boundary fluxes themselves.
#pragma once

#include "library/advection/edges/edge_fluxes.h"
#include "library/advection/edges/positive_sweeps.h"

namespace quirval {

struct EdgeAdvectionOptions {
  EdgeFluxOption fluxes = EdgeFluxOption::to_dominant;
  bool conservative = false;  ///< keeps depth times value even if the flow does not satisfy the continuity equation
  double lumping = 1.0;       ///< of the depth in that equation
  SweepOptions sweeps = {};
  bool listed = false;
};

constexpr EdgeFluxOption edge_fluxes_of(AdvectionScheme scheme) {
  const bool psi = scheme == AdvectionScheme::conservative_psi || scheme == AdvectionScheme::positive_psi;
  return psi ? EdgeFluxOption::limited : EdgeFluxOption::to_dominant;
}

/// Cuts the step so that no point ever loses more water than it holds; a dry point that loses some stops the run.
class UpwindAdvection {
 public:
  /// The mesh must be complete, and outlive this object.
  explicit UpwindAdvection(const FeMesh& mesh);

  /// Returns the quantity that the implicit source has created.
  double cvtrvf(const AdvectedField& field, const CarryingFlow& flow, const Vector& flux_depth,
                const EdgeAdvectionOptions& options);

 private:
  void smooth(Vector& smoothed, const Vector& depth, const CarryingFlow& flow, double lumping) const;
  void find_segment_fluxes(const CarryingFlow& flow, EdgeFluxOption option);
  void find_net_inflow(const CarryingFlow& flow, EdgeFluxOption option);
  double vf_stable_step(const CarryingFlow& flow, double time_left, bool limited);
  void vf_depth_update(const CarryingFlow& flow, double dt);
  /// Returns the tracer that the sinks took.
  double tvf(const AdvectedField& field, const CarryingFlow& flow, double dt, bool conservative);

  const FeMesh& mesh_;
  Vector element_fluxes_, computed_flbor_;
  std::vector<double> flux_, whole_flux_;  ///< [segment]: in this subdomain, and in all; the second gives the direction
  Vector boundary_flux_, sums_;
  Vector inflow_;      ///< of water through the segments into each point, m³/s; only the limited fluxes need it
  Vector net_inflow_;  ///< of water, m³/s; only the conservative form needs it
  Vector smooth_h_, smooth_hn_;
  Vector depth_;            ///< interpolated in time between the two
  Vector fv_depth_;         ///< what the discharges make of it over one sub-step
  Vector start_;            ///< the field at the start of the sub-step
  int binding_point_ = -1;  ///< the point that limits the last sub-step, in this subdomain; -1 if none does
};

/// For tidal flats: carries one or two fields on the sweeps that keep the depth positive, and creates no extremum.
template <int fields>
class PositiveAdvection {
 public:
  using Fields = std::array<AdvectedField, fields>;

  /// The mesh must be complete, and outlive this object.
  explicit PositiveAdvection(const FeMesh& mesh);

  /// Returns the quantity that the implicit sources have created, less what evaporation has left on the beds.
  double cvtrvf_pos(const Fields& carried, const CarryingFlow& flow, const Vector& flux_depth,
                    const EdgeAdvectionOptions& options);

 private:
  /// Returns the quantity of the fields that the sinks took.
  double add_water(const Fields& carried, const CarryingFlow& flow);
  void let_in(const Fields& carried, const CarryingFlow& flow);
  double evaporate(const Fields& carried, const CarryingFlow& flow);
  void let_out(const Fields& carried, const CarryingFlow& flow, const Vector& flbor);
  double apply_conservative_sources(const AdvectedField& field, const CarryingFlow& flow) const;
  static constexpr double shares_floor = 1e-4;  // m: no share is taken of less water
  /// The share of a point's water that a layer of this depth makes.
  double share_of(int point, double layer) const { return layer / std::max(depth_[point], shares_floor); }

  const FeMesh& mesh_;
  PositiveSweeps<fields> sweeps_;
  std::vector<double> flux_;
  Vector computed_flbor_, boundary_flux_;
  Vector depth_;  ///< the depth that goes with the fields
};

/// Applies the explicit and the implicit source over the whole step. Returns the quantity that the second creates.
double apply_field_sources(const AdvectedField& field, const CarryingFlow& flow, const FeMesh& mesh);

}  // namespace quirval
