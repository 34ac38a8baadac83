// The balance of a bed of sand, in m³ of bed with its voids.
#pragma once

#include "sediment/setup/sediment_state.h"

namespace quirval::sediment {

class BedBalance {
 public:
  /// The evolution that a continued computation starts with is not counted.
  explicit BedBalance(const SedimentState& state);

  /// Books a sub-iteration once `esomt` holds it. When the clock says so, prints its balance, that of each of several
  /// classes and, at the last step, that of the whole run.
  void bilan_dunaris(const SedimentState& state, const SedimentSettings& settings);

 private:
  void print_run(const SedimentState& state, double solid_share) const;

  double earlier_evolution_;       ///< m³
  double cumulated_inflow_ = 0.0;  ///< of bedload, m³
};

}  // namespace quirval::sediment
