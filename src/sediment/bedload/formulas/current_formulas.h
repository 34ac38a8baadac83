// Transport by a current alone. θ is the Shields parameter of the skin friction, θc its threshold, Q = √(Δ g d³).
#pragma once

#include <algorithm>
#include <cmath>

#include "sediment/bedload/formulas/formula_inputs.h"

namespace quirval::sediment {

/// max(x, 0)^1.5.
inline double excess_power(double x) { return x > 0.0 ? x * std::sqrt(x) : 0.0; }

/// Meyer-Peter and Müller (1948): q = α Q (θ − θc)^1.5. The hiding factor multiplies either θc or q.
inline Load mpm_formula(const BedPoint& at, const GrainConstants& grain) {
  const BedloadSettings& options = grain.settings.bedload;
  const bool hides_threshold =
      options.hiding_formula == HidingFormula::egiazaroff || options.hiding_formula == HidingFormula::ashida_michiue;
  const double threshold = grain.critical_shields * (options.slope_formula == SlopeFormula::soulsby ? at.coefpn : 1.0) *
                           (hides_threshold ? at.hiding : 1.0);
  const double rate = options.mpm_coefficient * excess_power(grain.skin_shields(at) - threshold);
  return {.bed = grain.transport_scale * rate * (hides_threshold ? 1.0 : at.hiding)};
}

/// Einstein and Brown (1950): q = F Q 2.15 exp(−0.391 / θ) up to θ = 0.2, then F Q 40 θ³.
inline Load einstein_brown_formula(const BedPoint& at, const GrainConstants& grain) {
  const double shields = grain.skin_shields(at);
  if (shields < 0.0025) return {};
  const double rate = shields < 0.2 ? 2.15 * std::exp(-0.391 / shields) : 40.0 * shields * shields * shields;
  return {.bed = grain.rubey_factor * grain.transport_scale * rate};
}

/// Total load of Engelund and Hansen (1967) at a Shields parameter T of the whole stress: q = 0.1 Q T^2.5 / cf.
inline Load engelund_hansen_load(double total_shields, const BedPoint& at, const GrainConstants& grain) {
  return {.bed = 0.1 * grain.transport_scale * total_shields * excess_power(total_shields) / std::max(at.cf, 1e-6)};
}

inline Load engelund_hansen_total_formula(const BedPoint& at, const GrainConstants& grain) {
  return engelund_hansen_load(at.tob * grain.shields_per_stress, at, grain);
}

/// The same with T from θ, through the regimes of dunes, transition and flat bed.
inline Load engelund_hansen_formula(const BedPoint& at, const GrainConstants& grain) {
  const double shields = grain.skin_shields(at);
  if (shields <= 0.06) return {};
  if (shields < 0.384) return engelund_hansen_load(std::sqrt(2.5 * (shields - 0.06)), at, grain);
  return engelund_hansen_load(shields < 1.08 ? 1.066 * std::pow(shields, 0.176) : shields, at, grain);
}

/// Hunziker (1995), with its own hiding factor φ: q = 5 Q (φ (θ − θc (du / da)^0.33))^1.5, where da and du are the mean
/// diameters of the active layer and of the one below. A bed without a second layer has du = da.
inline Load hunziker_formula(const BedPoint& at, const GrainConstants& grain) {
  const double shields = std::max(grain.skin_shields(at), 0.01);
  const double hiding = std::pow(grain.diameter / at.acladm, 0.3 - 0.011 / excess_power(shields));
  const double armouring = at.unladm > 0.0 ? std::pow(at.unladm / at.acladm, 0.33) : 1.0;
  const double excess = shields - grain.critical_shields * armouring;
  return {.bed = excess > 0.0 ? 5.0 * grain.transport_scale * excess_power(hiding * excess) : 0.0};
}

/// Van Rijn (1984): q = 0.053 Q D*^−0.3 (θ / θc − 1)^2.1.
inline Load vanrijn_formula(const BedPoint& at, const GrainConstants& grain) {
  const double stage = (grain.skin_shields(at) - grain.critical_shields) / std::max(grain.critical_shields, 1e-6);
  return {.bed = stage > 0.0 ? grain.van_rijn_factor * grain.transport_scale * std::pow(stage, 2.1) : 0.0};
}

}  // namespace quirval::sediment
