// A shear across a closed channel, which the velocity diffusivity alone decays: u = U cos(π y / B) falls as
// exp(−ν (π / B)² t).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double width = 100, depth = 2, speed = 0.1;

struct Shear {
  std::string label;
  double diffusivity, time_step;  ///< m²/s, s
  std::string steering;
};

void PrintTo(const Shear& row, std::ostream* os) { *os << row.label; }

/// The amplitude of cos(π y / B) in the field, by least squares over the points.
double shear_amplitude(const Results& results, const std::vector<double>& u) {
  double along = 0, norm = 0;
  for (std::size_t p = 0; p < u.size(); ++p) {
    const double mode = std::cos(pi * results.y[p] / width);
    along += mode * u[p];
    norm += mode * mode;
  }
  return along / norm;
}

/// The rate at which the shear decays over 1000 s, over the exact ν (π / B)², in a channel 1000 m by 100 m, 2 m deep,
/// walls all round, no friction, on irregular 5 m cells. It is measured from 100 s on: the nodal cosine is not a
/// balanced flow of the mesh, and gives up some 7 % of its amplitude to waves in the first seconds, whatever ν.
double decay_over_exact(const Shear& row) {
  const FlowCase channel(triangulate({.nx = 200, .ny = 20, .dx = 5, .dy = 5, .jitter = 0.2, .random_diagonals = true}),
                         [](double, double) { return -depth; });
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [](double, double y) { return speed * std::cos(pi * y / width); }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", [](double, double) { return depth; }},
                        {"BOTTOM          M", [](double, double) { return -depth; }}});
  const int steps = static_cast<int>(std::lround(1000 / row.time_step));
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLAW OF BOTTOM FRICTION = 0\n"
              "VELOCITY DIFFUSIVITY = {}\nTIME STEP = {F8.3}\nNUMBER OF TIME STEPS = {}\nGRAPHIC PERIOD = {}\n"
              "LISTING PERIOD = 100000\n{}",
              row.diffusivity, row.time_step, steps, steps / 10, row.steering));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  const Results results = read_results();
  const double start = shear_amplitude(results, results.steps[1].at("VELOCITY U"));
  const double end = shear_amplitude(results, results.last("VELOCITY U"));
  const double rate = -std::log(end / start) / (results.times.back() - results.times[1]);
  return rate / (row.diffusivity * pi * pi / (width * width));
}

class ShearDecay : public testing::TestWithParam<Shear> {};

TEST_P(ShearDecay, FollowsTheExactRate) { EXPECT_NEAR(decay_over_exact(GetParam()), 1.0, 0.1); }

// The coupled system, which the guide recommends for diffusion, solves the whole diffusion at the new time. The flow
// is uniform along x, so its advection is nothing; under the weaker diffusivity the characteristics' own smoothing
// (about 0.02 m²/s here) is left out.
const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
const std::string unadvected = coupled + "ADVECTION OF VELOCITY = NO\n";

INSTANTIATE_TEST_SUITE_P(Coupled, ShearDecay,
                         testing::Values(Shear{"nu1_step1", 1, 1, coupled}, Shear{"nu1_step20", 1, 20, coupled},
                                         Shear{"nu01_step1", 0.1, 1, unadvected},
                                         Shear{"nu01_step20", 0.1, 20, unadvected}),
                         [](const testing::TestParamInfo<Shear>& row) { return row.param.label; });

}  // namespace
}  // namespace quirval::test
