/*
 * Fills the hiding factor of one class by running a single loop with the law that the option
 * selects; apart from the constant, each law depends only on the class diameter over the local
 * mean, which must not be zero.
 */
#include "sediment/bedload/hiding.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

/// Egiazaroff (1965), from the diameter over the mean one. The floor keeps it finite for the finest grains.
double egiazaroff(double ratio) {
  // Gives 1 at a ratio of 1.
  const double root = std::log10(19.0) / std::max(std::log10(19.0 * ratio), 0.01);
  return root * root;
}

}  // namespace

void bedload_hiding_factor(Vector& hiding, const Vector& acladm, HidingFormula formula, const GrainClass& grain) {
  const auto apply = [&](auto factor) {
    for (int point = 0; point < hiding.size(); ++point) hiding[point] = factor(grain.diameter / acladm[point]);
  };
  switch (formula) {
    case HidingFormula::constant: return hiding.fill(grain.hiding);
    case HidingFormula::egiazaroff: return apply(egiazaroff);
    case HidingFormula::ashida_michiue:
      // The branches nearly meet at 0.4: 2.11 against 2.13.
      return apply([](double ratio) { return ratio >= 0.4 ? egiazaroff(ratio) : 0.85 / ratio; });
    case HidingFormula::karim_holly_yang: return apply([](double ratio) { return std::pow(ratio, hiding_exponent); });
    default: fail({.fr = "FORMULE DE MASQUAGE INCONNUE : {}", .en = "UNKNOWN HIDING FACTOR FORMULA: {}"}, formula);
  }
}

}  // namespace quirval::sediment
