// From the gradient of the cost to the next parameters.
#pragma once

#include <span>
#include <vector>

namespace quirval::hydro {

/// The parameters move by `rho` · `desc`. The direction goes up the gradient, so the step is negative.
struct Descent {
  std::vector<double> desc = {};
  double rho = 0.0;
};

/// The step at which the tangent brings `cost` to 0, along the gradient or, if `conjugate`, along the direction of
/// Fletcher and Reeves (1964). `gradjn` is the previous gradient. A gradient that has all but vanished stops the run.
void metgra(Descent& descent, std::span<const double> gradj, std::span<const double> gradjn, double cost,
            bool conjugate);

struct Trial {
  double rho = 0.0;
  double cost = 0.0;
};

/// The step to the lowest point of the parabola through `base_cost`, at 0, and two trials; at most twice the longer of
/// them. Stops if the parabola has no such point.
double interpol(double base_cost, const Trial& first, const Trial& second);

/// setstr = setst2 + rho · desc, held between 1 and 100. Returns whether a bound had to act.
bool update_estimated_set(std::span<double> setstr, std::span<const double> setst2, std::span<const double> desc,
                          double rho);

}  // namespace quirval::hydro
