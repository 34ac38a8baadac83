// Waves on a current that grows along their way, from still water to ±1 m/s over 6 km, in 20 m of water, with nothing
// but their propagation: each component keeps its absolute frequency and its flux of wave action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "beach.h"

namespace quirval::test {
namespace {

constexpr double depth = 20.0, fp = 0.1;
constexpr double calm_end = 2000.0, ramp_end = 8000.0, length = 10000.0;
constexpr double duration = 7200.0;

double intrinsic_frequency(double k) { return std::sqrt(gravity * k * std::tanh(k * depth)); }

double group_velocity_of(double k) {
  const double kh = k * depth;
  return 0.5 * (1.0 + (kh > 350.0 ? 0.0 : 2.0 * kh / std::sinh(2.0 * kh))) * intrinsic_frequency(k) / k;
}

/// U(x), m/s: still water, then a linear rise to `peak`, which holds to the end.
double current_at(double x, double peak) { return peak * std::clamp((x - calm_end) / (ramp_end - calm_end), 0.0, 1.0); }

/// kₓ of the component of absolute frequency ω and wave number k_y on the current, along the branch that carries its
/// energy forward; nothing where the current blocks it.
std::optional<double> wave_number_along(double omega, double ky, double current) {
  double kx = omega * omega / gravity;
  for (int i = 0; i < 100; ++i) {
    const double k = std::hypot(kx, ky), speed = group_velocity_of(k) * kx / k + current;
    if (!(speed > 0.0)) return std::nullopt;
    kx -= (intrinsic_frequency(k) + kx * current - omega) / speed;
    if (!(kx > 0.0)) return std::nullopt;
  }
  const double k = std::hypot(kx, ky);
  if (std::abs(intrinsic_frequency(k) + kx * current - omega) > 1e-9 * omega) return std::nullopt;
  return kx;
}

/// Whether the component of absolute frequency ω that enters along x reaches x within `time`.
bool arrives(double omega, double x, double peak, double time) {
  constexpr int legs = 100;
  double travel = 0.0;
  for (int leg = 0; leg < legs; ++leg) {
    const double current = current_at((leg + 0.5) * x / legs, peak);
    const std::optional<double> k = wave_number_along(omega, 0.0, current);
    if (!k) return false;
    travel += x / legs / (group_velocity_of(*k) + current);
  }
  return travel <= time;
}

struct Theory {
  double height_ratio;    ///< Hm0 on the current over Hm0 in still water
  double absolute_ratio;  ///< the same for the mean absolute frequency FM01, which the results give
};

/// Each component, spread as cos²ˢ about the x axis, keeps its absolute frequency σ + kₓ U, its wave number along y
/// and its action flux (Cg cos α + U) E / σ. Components that the current blocks, that it takes beyond the highest
/// frequency `top`, or that are too slow to reach x by the end of the run, are not there.
Theory wave_action(double peak, double fmin, double top, double spread, double x) {
  const double current = current_at(x, peak);
  double before = 0.0, after = 0.0, before_f = 0.0, after_f = 0.0;
  constexpr int frequencies = 1000, directions = 90;
  const double ratio = std::pow(top / fmin, 1.0 / frequencies);
  for (int jf = 0; jf < frequencies; ++jf) {
    const double f = fmin * std::pow(ratio, jf + 0.5), df = fmin * std::pow(ratio, jf) * (ratio - 1.0);
    const double omega = 2.0 * pi * f, k0 = *wave_number_along(omega, 0.0, 0.0);
    const bool in_time = arrives(omega, x, peak, duration);
    for (int step = 0; step < directions; ++step) {
      const double alpha = -pi / 2 + (step + 0.5) * pi / directions;
      const double energy = jonswap(f, fp) * df * std::pow(std::cos(alpha), 2.0 * spread);
      before += energy;
      before_f += energy * f;
      const double ky = k0 * std::sin(alpha);
      const std::optional<double> kx = wave_number_along(omega, ky, current);
      if (!in_time || !kx) continue;
      const double k = std::hypot(*kx, ky);
      if (intrinsic_frequency(k) > 2.0 * pi * top) continue;
      const double arrived = energy * intrinsic_frequency(k) / omega * group_velocity_of(k0) * std::cos(alpha) /
                             (group_velocity_of(k) * *kx / k + current);
      after += arrived;
      after_f += arrived * f;
    }
  }
  return {std::sqrt(after / before), after_f / after / (before_f / before)};
}

struct Stream {
  const char* name;
  double current;           ///< beyond the ramp, m/s along the waves
  double first = 8000;      ///< the first place compared, m
  double frequency = 0.03;  ///< the bar on FM01
};

class WavesOnACurrent : public testing::TestWithParam<Stream> {};

// At the default directions and frequencies (0.04 Hz by ratios of 1.1, 30 of them), 100 m cells and 20 s steps.
TEST_P(WavesOnACurrent, KeepTheirActionAndTheirAbsoluteFrequency) {
  const double peak = GetParam().current, cell = 100.0, width = 200.0, step = 20.0, spread = 10.0;
  const FlowCase flow(irregular_cells(length, width, cell), [](double, double) { return -depth; });
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double) { return current_at(x, peak); }},
                               {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                               {"WATER DEPTH     M", [](double, double) { return depth; }},
                               {"BOTTOM          M", [](double, double) { return -depth; }}});
  lay_waves(flow, along_x0);
  const int steps = static_cast<int>(duration / step);
  write_file("ODKCAS",
             compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                     "WAVE TIME STEP = {}\nNUMBER OF WAVE STEPS = {}\nGRAPHIC PRINTOUT PERIOD = {}\n"
                     "GRAPHIC VARIABLES = 'HM0,FM01'\nBOUNDARY SPECTRUM TYPE = 6\nBOUNDARY HM0 = 1.\n"
                     "BOUNDARY PEAK FREQUENCY = {}\nBOUNDARY MAIN DIRECTION 1 = 90.\nBOUNDARY SPREAD 1 = {}\n",
                     step, steps, steps, fp, spread));
  const Outcome outcome = flow.run(
      compose("PREVIOUS COMPUTATION FILE FORMAT = 'MOREVAND'\nCOMPUTATION CONTINUED = YES\n"
              "PREVIOUS COMPUTATION FILE = 'p'\nTIME STEP = {}\nNUMBER OF TIME STEPS = {}\nPROPAGATION = NO\n"
              "ADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 1\n",
              step, steps));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results waves = read_results("ODKRES");
  // Means over the points that stand within half a cell of x, away from the sides.
  const auto mean_at = [&](const std::string& name, double x) {
    return mean_where(waves, name,
                      [&](double px, double py) { return std::abs(px - x) <= 0.5 * cell && py > 0.0 && py < width; });
  };
  const double height = mean_at("WAVE HEIGHT HM0", 1000.0), frequency = mean_at("MEAN FREQ FM01", 1000.0);
  for (const double x : {8000.0, 8500.0, 9000.0, 9500.0}) {
    if (x < GetParam().first) continue;
    const Theory theory = wave_action(peak, 0.04 / std::sqrt(1.1), 0.04 * std::pow(1.1, 29.5), spread, x);
    SCOPED_TRACE(compose("at {} m: Hm0 {} FM01 {}; theory {} {}", x, mean_at("WAVE HEIGHT HM0", x),
                         mean_at("MEAN FREQ FM01", x), height * theory.height_ratio,
                         frequency * theory.absolute_ratio));
    EXPECT_NEAR(mean_at("WAVE HEIGHT HM0", x) / (height * theory.height_ratio), 1.0, 0.05);
    // The results give the absolute frequencies. A shift of the relative ones the wrong way, or by the current's
    // share alone, would move their mean by 6 % from the theory's.
    EXPECT_NEAR(mean_at("MEAN FREQ FM01", x) / (frequency * theory.absolute_ratio), 1.0, GetParam().frequency);
  }
}

// At −2.5 m/s the current blocks the components whose absolute frequency exceeds about 0.156 Hz: they turn back
// within the ramp. Those just below it crawl at the ramp's end, 8000 m, where the action of ray theory grows without
// bound and the run stands 8.5 % above the theory's Hm0 (10 % at frequencies 3 % apart). Past it FM01 stands 3.0 to
// 3.4 % above the theory at frequencies 10 % apart, and within 3 % at 3 % apart (a run four times longer).
INSTANTIATE_TEST_SUITE_P(Streams, WavesOnACurrent,
                         testing::Values(Stream{"Following", 1.0}, Stream{"Opposing", -1.0},
                                         Stream{"Blocking", -2.5, 8500, 0.04}),
                         [](const auto& stream) { return std::string(stream.param.name); });

}  // namespace
}  // namespace quirval::test
