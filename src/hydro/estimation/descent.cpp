/*
 * Turns the cost and its gradient into a direction and a step, refines that step from two trials,
 * and applies it within bounds. metgra sets the first step, interpol a better one, and
 * update_estimated_set moves the parameters.
 */
#include "hydro/estimation/descent.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"
#include "library/objects/sums.h"
#include "library/objects/vector_ops.h"

namespace quirval::hydro {

void metgra(Descent& descent, std::span<const double> gradj, std::span<const double> gradjn, double cost,
            bool conjugate) {
  const double norm = sum_xy(gradj, gradj);
  // The negated test stops on a NaN gradient as well.
  if (!(norm >= 1e-12))
    fail(
        {.fr = "METGRA : GRADIENT TROP PETIT, ARRET\nDENOM = {}", .en = "METGRA: GRADIENT TOO SMALL, STOP\nDENOM = {}"},
        norm);

  // The old direction is an input here, so desc must still hold it, and gradjn must not be zero.
  if (conjugate) ov<"X=Y+CZ">({.x = descent.desc, .y = gradj, .z = descent.desc, .c = norm / sum_xy(gradjn, gradjn)});
  // Without an exact line search the two may cancel, and no step along the direction would change the cost.
  if (!conjugate || sum_xy(gradj, descent.desc) == 0.0) descent.desc.assign(gradj.begin(), gradj.end());
  // With cost 8 and gradient and direction both 2, rho is −8 / 4 = −2.
  descent.rho = -cost / sum_xy(gradj, descent.desc);
}

double interpol(double base_cost, const Trial& first, const Trial& second) {
  // The trial steps must differ from each other and from 0. With base cost 10 and trials (−1, 6)
  // and (−2, 4), the slopes are 4 and 3, a = 1, b = 5 and the lowest point is at −2.5, within the
  // limit of −4.
  const double first_slope = (first.cost - base_cost) / first.rho;
  const double second_slope = (second.cost - base_cost) / second.rho;
  const double a = (first_slope - second_slope) / (first.rho - second.rho);  // J = a ρ² + b ρ + J0
  const double b = first_slope - a * first.rho;
  if (!(a > 0.0)) fail("INTERPOL : COEFFICIENT A LESS THAN ZERO: {}", a);

  const double vertex = -b / (2.0 * a);
  const double limit = 2.0 * (std::abs(first.rho) >= std::abs(second.rho) ? first.rho : second.rho);
  if (std::abs(vertex) <= std::abs(limit)) return vertex;
  say("INTERPOL : LIMIT VALUE OF RHO");
  return limit;
}

bool update_estimated_set(std::span<double> setstr, std::span<const double> setst2, std::span<const double> desc,
                          double rho) {
  constexpr double lowest = 1.0, highest = 100.0;
  bool clipped = false;
  for (std::size_t k = 0; k < setstr.size(); ++k) {
    // Each trial starts again from setst2, so trials do not pile up. A value of 95 with rho −2 and
    // direction −4 asks for 103 and gets 100.
    const double wanted = setst2[k] + rho * desc[k];
    setstr[k] = std::clamp(wanted, lowest, highest);
    clipped = clipped || setstr[k] != wanted;
  }
  return clipped;
}

}  // namespace quirval::hydro
