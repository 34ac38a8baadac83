// The balance of one class in suspension: in m³ of grains for sand, in kg over a mud or mixed bed.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

/// What the advection and diffusion of a sub-iteration report.
struct SuspensionFluxes {
  const Vector& flbtra;        ///< [boundary point]: grains that leave, m³/s
  const Vector& depth;         ///< m: the water in which the step left the load
  double source_volume = 0.0;  ///< m³ of grains
  double lumping = 1.0;        ///< of the mass matrix, from 0 to 1
};

class SuspensionBalance {
 public:
  /// Measures and prints what the class holds in water of that `depth`.
  SuspensionBalance(const SedimentState& state, const SedimentSettings& settings, const Vector& depth, int grain);

  /// Books a sub-iteration once `cs` and the bed are up to date, and sets the deposits of the class in `state`. Prints
  /// when the clock says so, with the balance of the whole run at the last step.
  void suspension_bilan(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh,
                        const SuspensionFluxes& fluxes);

 private:
  /// ∫ field φi, valid until the next call.
  const Vector& weigh(const Vector& field, const SedimentState& state, const FeMesh& mesh, double lumping);
  void book_deposit(SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh, double lumping);

  int grain_;
  double initial_suspended_volume_;  ///< m³, as are the next three
  double suspended_volume_;
  double inflow_volume_total_ = 0.0;
  double source_volume_total_ = 0.0;
  double initial_bed_mass_;  ///< kg of the class in a mud or mixed bed
  double bed_mass_;
  Vector weighed_;
};

}  // namespace quirval::sediment
