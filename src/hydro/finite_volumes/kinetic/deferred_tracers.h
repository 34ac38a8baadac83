// The tracers of the kinetic scheme. They move in steps of their own: the volumes that cross the faces are summed over
// a period of several flow steps, for as long as no cell gives more water than it had.
#pragma once

#include "hydro/finite_volumes/kinetic/kinetic_fluxes.h"

namespace quirval::hydro {

/// What one tracer exchanged at its last update, in its unit times m³.
struct TracerExchange {
  double prescribed = 0.0;  ///< with the water that entered; negative
  double free = 0.0;        ///< with the water that left
  double source = 0.0;
};

class DeferredTracers {
 public:
  /// Starts from the present depths and tracers. The interfaces and the fluxes must outlive this object.
  DeferredTracers(const FlowSettings& settings, const CellInterfaces& interfaces, const KineticFluxes& fluxes,
                  const FlowState& state);

  /// Begins a period from the depths `h`, whose fluxes are the last that were computed.
  void tracer_flux_reset(std::span<const double> h);

  /// Books the step that has just been made with `balance`, and its sources.
  void tracer_flux_accumulate(const FluxBalance& balance, const FlowState& state);

  /// Whether the period can take one more step of `dt`, whose balance is `next`.
  bool testeur(const FluxBalance& next, double dt, const FlowState& state);

  /// Brings all tracers up to the present depths, and begins a new period.
  void update(FlowState& state);

  /// The depths to which the tracers belong: those of the start of the period.
  std::span<const double> hstok() const { return hstok_; }
  /// Of the last flow step: all 0 unless it ended a period.
  const TracerExchange& exchange(int tracer) const { return tracers_[tracer].exchange; }

 private:
  struct Carried {
    std::vector<double> ht;    ///< depth times tracer at the start of the period
    std::vector<double> smtr;  ///< what the sources have brought since
    TracerExchange exchange = {};
  };

  void tracer_sources_fv(const NodeSource& source, const FlowState& state);
  void add_face_demands(double dt);
  bool add_face_shares(double dt);
  void limit_increments(const Vector& zf);
  void majtrac(Carried& carried, TracerFields& tracer, const FlowState& state);

  const CellInterfaces& interfaces_;
  const KineticFluxes& fluxes_;
  double diffusivity_;           ///< m²/s; 0 without diffusion
  double diffusion_rate_ = 0.0;  ///< of the stiffest node, 1/s
  std::vector<Carried> tracers_;

  double period_ = 0.0;  ///< s
  std::vector<double> hstok_;
  std::vector<EndValues> hcstok_;  ///< the reconstructed depths that go with `hstok_`
  std::vector<double> fluxt_;      ///< [segment]: volume from left to right, m³
  std::vector<double> fluhb_;      ///< [boundary point]: volume that left, m³
  std::vector<double> withdrawn_;  ///< [point]: volume that sinks took, m³

  std::vector<double> demand_;  ///< [point]: the volume that the cell would have to give, m³
  std::vector<double> gain_;    ///< [point]: of the tracer being updated
  FieldGradients gradients_;
  IncrementBalancer balancer_;
  std::vector<EndValues> increments_;  ///< all 0 at first order
};

}  // namespace quirval::hydro
