// The velocity advected by PSI with the coupled system, at large steps: examples/estuary, a tide over drying flats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// The largest speed anywhere over every written step, by PSI with the coupled system.
double largest_speed(double time_step) {
  const ScratchDirectory scratch;
  const Outcome outcome =
      run_example("estuary", compose("TYPE OF ADVECTION = 6;5;1;1\nTIME STEP = {}\nGRAPHIC PERIOD = {}\n"
                                     "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\n",
                                     time_step, static_cast<int>(480 / time_step)));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  double largest = 0;
  for (const auto& step : read_results().steps) {
    const std::vector<double>&u = step.at("VELOCITY U"), &v = step.at("VELOCITY V");
    for (std::size_t p = 0; p < u.size(); ++p) largest = std::max(largest, std::hypot(u[p], v[p]));
  }
  return largest;
}

class PsiCoupled : public testing::TestWithParam<double> {};

// PSI's sub-steps keep its explicit term stable over the points' own areas. Put into the coupled system's right-hand
// side, it met the whole mass of the momentum equations, which amplified its change from point to point: the speeds
// burst to 11 m/s at steps of 90 s and 7 m/s at 120 s, where steps of 30 s hold them at 1.09 m/s (as do steps of
// 10 s). Large steps still overshoot where the flood wets the flats, whatever the treatment: at (4300, 2000), at
// 37,920 s, 1.28 m/s by the coupled system and 0.81 by the wave equation at 120 s, where steps of 10 and 30 s give 0.49
// with either; so the speeds of the same run at steps of 30 s are the reference, not those of the wave equation at the
// same large step.
TEST_P(PsiCoupled, HoldsTheSpeedsOfShortStepsAtLargeSteps) {
  EXPECT_LT(largest_speed(GetParam()), 1.25 * largest_speed(30));
}

INSTANTIATE_TEST_SUITE_P(Estuary, PsiCoupled, testing::Values(90.0, 120.0),
                         [](const auto& step) { return compose("Step{}", static_cast<int>(step.param)); });

}  // namespace
}  // namespace quirval::test
