// The friction coefficients of the bottom and of the walls, from one law or from zones.
#pragma once

#include <vector>

#include "hydro/setup/flow_files.h"
#include "hydro/setup/flow_hooks.h"

namespace quirval::hydro {

class FrictionChoice {
 public:
  /// Gives every point its law, and reads the zones if there are any. The bottom and `chestr` must have been read.
  FrictionChoice(FlowState& state, const FlowSettings& settings, FlowFiles& files, const FlowHooks& hooks,
                 const FeMesh& mesh);

  /// Sets `cf`, and `cfbor` if the walls are rough, from the present depth and velocity.
  void friction_choice(FrictionFields& friction, const FlowFields& flow);

 private:
  void friction_uniform_law(FrictionFields& friction) const;
  void friction_zones_setup(FrictionFields& friction, FlowFiles& files, const FlowHooks& hooks);
  void extend_zones(FrictionFields& friction, Discretisation depth_elm);
  void friction_quasi_bubble(FrictionFields& friction);
  void friction_quadratic(FrictionFields& friction);
  void take_mean(FrictionFields& friction, int point, std::initializer_list<int> vertices);
  void sample_flow(const FlowFields& flow);
  void add_vegetation(Vector& cf) const;
  void update_walls(FrictionFields& friction, const FlowFields& flow, bool sampled);
  /// The speed that the laws read at a point.
  static double sampled_speed(const FlowFields& flow, int point);

  const FlowSettings& settings_;
  const FrictionSettings& options_ = settings_.friction;
  const FeMesh& mesh_;
  std::vector<double> ndefma_;           ///< [point]: Manning coefficient of very shallow water
  std::vector<double> linddp_, lindsp_;  ///< [point]: diameter and spacing of the stems, m; only with vegetation
  std::vector<FrictionLaw> kfro_b_;      ///< [boundary point]: the wall law
  std::vector<double> ndef_b_;           ///< [boundary point]: as `ndefma_`
  Vector depth_, speed_;                 ///< at the points of `cf`
  std::vector<double> wall_depth_, wall_speed_;
};

/// Sets `uetuta` at all boundary points, and `aubor` where a wall starts, from the velocity at the start of the step.
void wall_friction(FlowState& state, const FlowSettings& settings, const FeMesh& mesh);

}  // namespace quirval::hydro
