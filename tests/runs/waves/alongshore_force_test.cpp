// Oblique waves onto a straight beach that they break on. Seaward of breaking nothing dissipates, so the flux of
// along-shore momentum that the waves bring, Sxy, stays what it was and drives nothing; in the surf zone it is all
// given to the water, so the along-shore force times the depth adds up over the surf zone to the Sxy that came in.
#include <gtest/gtest.h>

#include <cmath>

#include "beach.h"

namespace quirval::test {
namespace {

constexpr double fp = 0.125, fmin = 0.08, ratio = 1.13, spread = 6.0, tail = 5.0;
constexpr int nf = 12;
constexpr double sea_depth = 5.0, slope = 1.0 / 40.0, breaker_depth = 3.0;

/// Sxy over the variance m0, at the depth of the sea boundary, for the frequencies of the run and a spread of cos²ˢ
/// about `incidence` (degrees from the normal). m0 holds the f⁻⁵ tail above the last frequency, Sxy only the
/// frequencies of the run.
double stress_per_variance(double incidence) {
  double directional = 0.0, lobe_area = 0.0;
  constexpr int steps = 3600;
  for (int step = 0; step < steps; ++step) {
    const double alpha = -pi + (step + 0.5) * 2.0 * pi / steps;
    const double lobe = std::pow(std::max(std::cos(alpha - incidence * pi / 180.0), 0.0), 2.0 * spread);
    directional += lobe * std::sin(alpha) * std::cos(alpha);
    lobe_area += lobe;
  }
  double stress = 0.0, variance = 0.0;
  for (int jf = 0; jf < nf; ++jf) {
    const double f = fmin * std::pow(ratio, jf);
    const double below = jf > 0 ? f / ratio : 0.0, above = jf + 1 < nf ? f : 0.0;
    const double df = 0.5 * (ratio - 1.0) * (below + above);
    const double kh = wave_number(f, sea_depth) * sea_depth;
    const double n = 0.5 * (1.0 + 2.0 * kh / std::sinh(2.0 * kh));
    stress += gravity * n * jonswap(f, fp) * df;
    variance += jonswap(f, fp) * df;
  }
  const double last = fmin * std::pow(ratio, nf - 1);
  variance += jonswap(last, fp) * last / (tail - 1.0);
  return stress / variance * directional / lobe_area;
}

struct Beach {
  const char* name;
  double incidence;  ///< degrees from the normal
  double jitter = 0.0;
};

class AlongShoreForce : public testing::TestWithParam<Beach> {};

TEST_P(AlongShoreForce, IsTheFluxOfMomentumThatBreakingTakesAndNothingSeawardOfIt) {
  const Beach& beach = GetParam();
  constexpr double cell = 6.0, width = 60.0;
  constexpr int nx = 33, ny = 10;  // from 5 m of water to 0.05 m
  const FlowCase flow(
      triangulate(
          {.nx = nx, .ny = ny, .dx = cell, .dy = cell, .jitter = beach.jitter, .random_diagonals = beach.jitter > 0.0}),
      [](double x, double) { return -sea_depth + slope * x; });
  // The sides let the waves out, as a beach that goes on beyond them would.
  lay_waves(flow, along_x0);
  write_file("ODKCAS", compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                               "WAVE TIME STEP = 2.\nNUMBER OF WAVE STEPS = 100\nGRAPHIC PRINTOUT PERIOD = 100\n"
                               "GRAPHIC VARIABLES = 'HM0,FX,FY'\nFREQUENCY COUNT = {}\nMIN FREQUENCY = {}\n"
                               "FREQUENCY RATIO = {}\nBOUNDARY SPECTRUM TYPE = 6\nBOUNDARY HM0 = 1.\n"
                               "BOUNDARY PEAK FREQUENCY = {}\nBOUNDARY MAIN DIRECTION 1 = {}\nBOUNDARY SPREAD 1 = {}\n"
                               "SOURCE TERMS = YES\nBREAKING OPTION = 1\n",
                               nf, fmin, ratio, fp, 90.0 - beach.incidence, spread));
  const Outcome outcome = flow.run(
      "TIME STEP = 2.\nNUMBER OF TIME STEPS = 100\nINITIAL CONDITIONS = 'ZERO ELEVATION'\nPROPAGATION = NO\n"
      "ADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 1\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results waves = read_results("ODKRES");
  const std::vector<double>& height = waves.last("WAVE HEIGHT HM0");
  const std::vector<double>& along = waves.last("FORCE FY");
  double entering_height = 0.0;
  int entering = 0;
  for (std::size_t k = 0; k < height.size(); ++k)
    if (waves.x[k] == 0.0) {
      entering_height += height[k];
      ++entering;
    }
  entering_height /= entering;
  const double brought = stress_per_variance(beach.incidence) * entering_height * entering_height / 16.0;

  // The along-shore momentum that the part of the beach where `inside(y, depth)` holds takes from the waves in a
  // second, per metre of shore.
  const auto taken = [&](auto inside) {
    std::vector<double> momentum(along.size());
    for (std::size_t k = 0; k < along.size(); ++k) {
      const double depth = sea_depth - slope * waves.x[k];
      momentum[k] = inside(waves.y[k], depth) ? depth * along[k] : 0.0;
    }
    return flow.integral(momentum) / width;
  };
  EXPECT_NEAR(taken([](double, double depth) { return depth < breaker_depth; }) / brought, 1.0, 0.05);
  EXPECT_LE(std::abs(taken([](double, double depth) { return depth >= breaker_depth; })) / brought, 0.02);
  // Beside each side, where the sea beyond is taken to be the sea beside, no more for the strip's share of the shore.
  for (const double side : {0.0, width}) {
    SCOPED_TRACE(compose("beside the side y = {}", side));
    const auto in_strip = [&](double y) { return std::abs(y - side) <= 1.5 * cell; };
    std::vector<double> strip(along.size());
    for (std::size_t k = 0; k < strip.size(); ++k) strip[k] = in_strip(waves.y[k]) ? 1.0 : 0.0;
    const double share = flow.integral(strip) / (width * nx * cell);
    const double beside = taken([&](double y, double depth) { return in_strip(y) && depth >= breaker_depth; });
    EXPECT_LE(std::abs(beside) / (share * brought), 0.02);
  }
}

INSTANTIATE_TEST_SUITE_P(Beaches, AlongShoreForce,
                         testing::Values(Beach{"Oblique", 20.0}, Beach{"ObliqueJittered", 30.0, 0.2}),
                         [](const auto& beach) { return std::string(beach.param.name); });

}  // namespace
}  // namespace quirval::test
