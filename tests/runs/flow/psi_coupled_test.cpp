// The velocity advected by PSI with the coupled system, at large steps: examples/estuary, a tide over drying flats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// The largest speed anywhere over every written step.
double largest_speed(double time_step, int treatment) {
  const ScratchDirectory scratch;
  const Outcome outcome =
      run_example("estuary", compose("TYPE OF ADVECTION = 6;5;1;1\nTIME STEP = {}\nGRAPHIC PERIOD = {}\n"
                                     "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\n",
                                     time_step, static_cast<int>(480 / time_step), treatment, treatment == 1 ? 7 : 1));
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
// burst to 11 m/s at steps of 90 s and 7 m/s at 120 s, where the wave equation holds them at 1.2 m/s.
TEST_P(PsiCoupled, HoldsTheSpeedsOfTheWaveEquationAtLargeSteps) {
  EXPECT_LT(largest_speed(GetParam(), 1), 1.1 * largest_speed(GetParam(), 2));
}

INSTANTIATE_TEST_SUITE_P(Estuary, PsiCoupled, testing::Values(90.0, 120.0),
                         [](const auto& step) { return compose("Step{}", static_cast<int>(step.param)); });

}  // namespace
}  // namespace quirval::test
