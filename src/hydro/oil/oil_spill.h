// A spill of oil, followed as particles that drift, spread, strand, evaporate and dissolve into the tracers.
#pragma once

#include <random>
#include <vector>

#include "hydro/oil/oil_properties.h"
#include "hydro/oil/oil_release.h"
#include "hydro/oil/weathering.h"
#include "hydro/setup/flow_state.h"
#include "library/advection/particles/drogues_file.h"
#include "library/advection/particles/migration.h"

namespace quirval::hydro {

/// kg, over the particles that are still in the domain.
struct OilBalance {
  double initial = 0.0;
  double spill = 0.0;  ///< afloat or stranded
  double stranded = 0.0;
  double dissolved = 0.0;
  double evaporated = 0.0;

  double relative_error() const { return initial > 0.0 ? (initial - spill - evaporated - dissolved) / initial : 0.0; }
};

class OilSpill {
 public:
  /// `drogues_file` is null if the user named none. Stops unless there is a tracer for each soluble component.
  OilSpill(const FlowSettings& settings, OilProperties oil, OilHooks hooks, Streamline& streamline,
           TextOutput* drogues_file);

  /// One step, between the sources of the tracers and their transport, and also without tracers. It changes `tn`,
  /// `timp` and `implicit_source` of the tracers that the oil dissolves into.
  void oil_spill_step(FlowState& state);

  const std::vector<OilParticle>& particles() const { return particles_; }
  OilBalance balance() const;

 private:
  /// Where a particle lies, as the shore tests see it.
  struct Footing {
    int point = 0;          ///< the nearest vertex
    double diameter = 0.0;  ///< of the grains there, m
    bool afloat = false;    ///< the water is deeper than the slick is thick, and covers the grains
  };

  const FeMesh& mesh() const { return streamline_->mesh().fe_mesh(); }
  const Vertices& vertices(const OilParticle& particle) const {
    return streamline_->mesh().vertices(particle.foot.elt);
  }
  double value_under(const OilParticle& particle, const Vector& field) const;
  Footing footing(const OilParticle& particle, const FlowState& state) const;

  void set_drift_velocity(const FlowState& state);
  void release_and_spread(const FlowClock& clock);
  void refloat(const FlowState& state);
  void oil_derive(const FlowState& state);
  void write_positions(const FlowClock& clock);
  void strand(const FlowState& state);
  void evaporate(const FlowState& state);
  void dissolve(FlowState& state);
  void set_loss_terms(FlowState& state);
  void report_balance(int step) const;

  const FlowSettings* settings_;
  OilProperties oil_;
  OilHooks hooks_;
  Streamline* streamline_;
  DroguesFile file_;
  std::vector<OilParticle> particles_;
  int shares_;  ///< the particles among which the spill is shared, as the release hook left it
  std::mt19937 random_;

  Vector uconvo_, vconvo_;  ///< the drift velocity, m/s
  TracedPoints floating_;
  Migration migration_;
  std::vector<ReceivingWater> waters_;  ///< [soluble component]: under one particle
  std::vector<Vector> gains_;           ///< [soluble component]: the rise of its concentration in this step
  Vector slick_count_;                  ///< [point]: particles in the triangles around it
};

}  // namespace quirval::hydro
