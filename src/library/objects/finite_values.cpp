/*
 * Counts the non-finite values in one pass and searches for the first only if there are some, so a
 * finite field costs a single pass.
 */
#include "library/objects/finite_values.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"

namespace quirval {

void refuse_non_finite(std::span<const double> values, std::string_view name, int step, int points) {
  int non_finite = 0;
  for (const double value : values) non_finite += std::isfinite(value) ? 0 : 1;
  if (non_finite == 0) return;
  const auto bad = std::ranges::find_if(values, [](double value) { return !std::isfinite(value); });
  const auto place = bad - values.begin();
  // With `points` 100, place 250 is reported as point 51; with 0, as 251.
  fail({.fr = "LE CALCUL A DIVERGE AU PAS DE TEMPS {} : {} VAUT {} AU POINT {}",
        .en = "THE COMPUTATION HAS DIVERGED AT TIME STEP {}: {} IS {} AT POINT {}"},
       step, name, *bad, (points > 0 ? place % points : place) + 1);
}

}  // namespace quirval
