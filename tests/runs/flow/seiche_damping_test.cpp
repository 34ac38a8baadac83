// A seiche in a closed basin without friction loses per period what the weights of the new time take from a free wave,
// and no more: the amplitude of the time scheme's own linear step, on the wave's frequency, says how much.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double g = 9.81, depth = 2, length = 2000, height = 0.005;

/// The share of a free wave of frequency ω that a step of `dt` keeps, with the new depth weighted by `depth_weight` in
/// the momentum equations and the new velocity by `velocity_weight` in the continuity equation: the root of
/// (G − 1)² + (ω Δt)² (θu G + 1 − θu) (θh G + 1 − θh) = 0 near 1.
double kept_by_a_step(double omega, double dt, double depth_weight, double velocity_weight) {
  const double l2 = omega * omega * dt * dt, tu = velocity_weight, th = depth_weight;
  const double a = 1 + l2 * tu * th, b = -2 + l2 * (tu * (1 - th) + th * (1 - tu)), c = 1 + l2 * (1 - tu) * (1 - th);
  return std::abs((-b + std::sqrt(std::complex<double>(b * b - 4 * a * c))) / (2 * a));
}

struct Seiche {
  double dt;            // s
  double depth_weight;  // 0 for the default
  double bar = 1;       // the loss a period that the weight promises
};

// 2 km by 400 m, 2 m deep, 50 m cells jittered by a quarter of a cell, its first mode 5 mm high, read at the west
// wall over three periods. Without a current the default weight of 0.55 keeps it within 1.5 % a period at 5 s steps
// and 5 % at 20 s, some π ω Δt (θh + θu − 1) a period; a weight of 0.8 loses three times as much.
TEST(Seiche, LosesPerPeriodWhatTheTimeSchemeTakesFromAFreeWave) {
  const double omega = pi * std::sqrt(g * depth) / length, period = 2 * pi / omega;
  const FlowCase basin(
      triangulate({.nx = 40, .ny = 8, .dx = 50, .dy = 50, .jitter = 0.25, .shuffle = true, .random_diagonals = true}),
      [](double, double) { return -depth; });
  const Field mode = [](double x, double) { return height * std::cos(pi * x / length); };
  for (const auto& [dt, depth_weight, bar] :
       {Seiche{5, 0, 0.015}, Seiche{20, 0, 0.05}, Seiche{5, 0.8}, Seiche{20, 0.8}}) {
    const std::string row = compose("time step {} s, depth weight {}", dt, depth_weight);
    basin.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [&](double x, double y) { return depth + mode(x, y); }},
                                  {"BOTTOM          M", [](double, double) { return -depth; }}});
    const Outcome outcome = basin.run(
        compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLAW OF BOTTOM FRICTION = 0\n"
                "TIME STEP = {}\nDURATION = {}\nGRAPHIC PERIOD = 1\nSOLVER ACCURACY = 1.E-10\n{}",
                dt, 3.25 * period, depth_weight > 0 ? compose("IMPLICITATION FOR DEPTH = {}\n", depth_weight) : ""));
    ASSERT_TRUE(outcome.correct()) << row << "\n" << outcome.tail();
    const Results results = read_results();
    // The west wall's mean surface, at its highest within half a period of three periods.
    double last = 0;
    for (std::size_t s = 0; s < results.steps.size(); ++s) {
      if (std::abs(results.times[s] - 3 * period) > 0.25 * period) continue;
      double sum = 0;
      int count = 0;
      for (std::size_t p = 0; p < results.x.size(); ++p)
        if (results.x[p] == 0) sum += results.steps[s].at("FREE SURFACE")[p], ++count;
      last = std::max(last, sum / count);
    }
    const double weight = depth_weight > 0 ? depth_weight : 0.55;  // the default
    const double lost = 1 - std::pow(last / height, 1.0 / 3);
    const double expected = 1 - std::pow(kept_by_a_step(omega, dt, weight, 0.55), period / dt);
    EXPECT_NEAR(lost, expected, 0.05 * expected + 0.001) << row;
    EXPECT_LT(lost, bar) << row;
  }
}

}  // namespace
}  // namespace quirval::test
