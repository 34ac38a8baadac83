// What follows each propagation step: the discharges along the segments, and the repair of the depth on tidal flats.
#pragma once

#include "hydro/setup/flow_state.h"
#include "library/advection/edges/positive_depths.h"
#include "library/matrix/lumping.h"

namespace quirval::hydro {

class DepthTreatment {
 public:
  /// All arguments must outlive this object.
  DepthTreatment(const FlowSettings& settings, const FeMesh& mesh, FlowState& state);

  /// Fills `flodel` if DELWAQ or the flux control needs it. With corrected gradients or porosity it then treats the
  /// negative depths, drains thin layers and clips, as the settings ask.
  void flats_flux_correction();

  /// Replaces the field, `passes` times, by its mean around each point, which keeps its integral. If `flodel` is in
  /// use it gains the discharges that do so.
  void negative_depth_smoothing(Vector& field, int passes);
  const Vector* smoothing_mask() const;

  /// Empties each film of at most `threshold` that is perched above wet neighbours into them, in equal shares.
  void thin_layer_drainage(double threshold);

 private:
  void compute_segment_fluxes();
  void control_fluxes();
  void keep_withheld_depths();
  void stop_flows_onto_dry_bridges();
  void smooth_negative_depths();

  const FlowSettings& settings_;
  const FeMesh& mesh_;
  FlowState& state_;
  PositiveDepths positive_depths_;
  std::vector<char> bridges_;  ///< [point]: see find_dry_bridges
  SmoothingWorkspace porous_smoothing_;
  Vector discharges_;  ///< (element, k): what leaves local point k, m³/s
  Vector deficit_;     ///< the negative part of the depth
  Vector targets_;     ///< the number of ways out of a thin layer
  Vector change_;      ///< of the depth, by drainage
  Vector withheld_;    ///< [segment]: the discharge that the positive depths held back, m³/s
};

}  // namespace quirval::hydro
