// The iterations of an estimation. They know the flow only as something that gives a cost and its gradient.
#pragma once

#include <functional>
#include <vector>

#include "hydro/setup/flow_settings.h"

namespace quirval {
class TextInput;
}

namespace quirval::hydro {

/// How far a run is from the measurements.
struct Misfit {
  double cost = 0.0;
  double errh = 0.0;  ///< the largest error of the depth, m
  double erru = 0.0;  ///< and of the velocities, m/s
  double errv = 0.0;
};

using ParameterSet = std::vector<double>;

struct SearchProblem {
  /// Runs with these parameters. The very first run may put those that it finds in the user's files in their place.
  std::function<Misfit(ParameterSet&)> direct_run;
  /// The gradient of the cost of the last direct run.
  std::function<ParameterSet()> adjoint_run;
  /// The friction that the parameters give to point 10, by which the listing shows them.
  std::function<double(const ParameterSet&)> friction_of_point_10;
  /// Told of the first run of each iteration, with its number and its relative cost.
  std::function<void(int, double, const Misfit&, const ParameterSet&)> record;
  bool listing = true;
};

/// Lowers the cost until the tolerances are met, the iterations are spent or the cost rises. Returns the parameters of
/// the last iteration or, after a rise, of the one before.
ParameterSet descend(const SearchProblem& problem, const EstimationSettings& settings, ParameterSet start);

/// Runs each test of a list: after a line of heading, its number and its `nparam` parameters. Returns the last.
ParameterSet run_list_of_tests(const SearchProblem& problem, TextInput& list, int nparam);

}  // namespace quirval::hydro
