// Oblique waves across a current jet U(y) along x, over water of one depth, with nothing but their propagation. Each
// component keeps its absolute frequency and its wave number along the jet, kx, and its flux of action across it, so
// Sxy, which is kx times that flux, stays what it was: the waves give the jet no momentum along it. Syy and the height
// change as the relative frequency does: on the axis of the opposing jet Syy is 8.3 % higher. On a uniform current
// the waves' own quantities are those of still water.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "beach.h"

namespace quirval::test {
namespace {

// Frequencies 3 % apart: the interpolation in frequency alters the action where the relative frequency shifts, the
// more the coarser the frequencies.
constexpr double fp = 0.125, fmin = 0.08, ratio = 1.03, spread = 6.0, depth = 5.0;
constexpr int nf = 46;
constexpr double jet_axis = 150.0, jet_width = 50.0;

struct Stresses {
  double sxy = 0.0, syy = 0.0, variance = 0.0;
};

/// The stresses and the variance of the waves that cross a current `u` along x, having entered `incidence` degrees
/// off the y axis where there was none, for the frequencies of the run. Each has its own constant.
Stresses across_the_current(double u, double incidence) {
  Stresses sum;
  constexpr int steps = 1440;
  for (int jf = 0; jf < nf; ++jf) {
    const double f = fmin * std::pow(ratio, jf);
    const double df = 0.5 * (ratio - 1.0) * ((jf > 0 ? f / ratio : 0.0) + (jf + 1 < nf ? f : 0.0));
    const double omega = 2.0 * pi * f, k0 = wave_number(f, depth), cg0 = group_velocity(f, depth);
    for (int step = 0; step < steps; ++step) {
      const double alpha = -pi / 2 + (step + 0.5) * pi / steps;
      const double lobe = std::pow(std::max(std::cos(alpha - incidence * pi / 180.0), 0.0), 2.0 * spread);
      const double kx = k0 * std::sin(alpha), sigma = omega - kx * u;
      const double k = wave_number(sigma / (2.0 * pi), depth);
      if (k <= std::abs(kx)) continue;  // it runs along the jet, or turns back before: it does not cross
      const double ky = std::sqrt(k * k - kx * kx), cg = group_velocity(sigma / (2.0 * pi), depth);
      const double entering = jonswap(f, fp) * df * lobe;
      const double energy = entering / omega * cg0 * std::cos(alpha) / (cg * ky / k) * sigma;
      const double n = cg * k / sigma;
      sum.sxy += n * energy * kx * ky / (k * k);
      sum.syy += energy * (n * (1.0 + ky * ky / (k * k)) - 0.5);
      sum.variance += energy;
    }
  }
  return sum;
}

struct Jet {
  const char* name;
  double speed;      ///< on the axis, m/s along x
  double incidence;  ///< degrees from the y axis, towards x
};

/// How finely and how long the waves are followed.
struct Resolution {
  int directions = 120;
  int steps = 30;  ///< of 4 s
};

/// The waves that cross the current (`u`, `v`) on the mesh of `flow`, having entered along y = 0 `incidence` degrees
/// off the y axis; their results, none if the run failed.
Results run_across(const FlowCase& flow, const Field& u, const Field& v, double incidence, Resolution resolution = {}) {
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", u},
                               {"VELOCITY V      M/S", v},
                               {"WATER DEPTH     M", [](double, double) { return depth; }},
                               {"BOTTOM          M", [](double, double) { return -depth; }}});
  // The ends x = 0 and x = 60 m let the waves out and take the sea beyond to be the sea beside, as along a jet that
  // goes on.
  std::filesystem::remove("ODKGEO");
  lay_waves(flow, [](double, double y) { return y == 0.0; });
  write_file(
      "ODKCAS",
      compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
              "WAVE TIME STEP = 4.\nNUMBER OF WAVE STEPS = {}\nGRAPHIC PRINTOUT PERIOD = {}\nNPLAN = {}\n"
              "GRAPHIC VARIABLES = 'HM0,FX,SXX,SXY,SYY,UWB,POW'\nFREQUENCY COUNT = {}\nMIN FREQUENCY = {}\n"
              "FREQUENCY RATIO = {}\nBOUNDARY SPECTRUM TYPE = 6\nBOUNDARY HM0 = 1.\n"
              "BOUNDARY PEAK FREQUENCY = {}\nBOUNDARY MAIN DIRECTION 1 = {}\nBOUNDARY SPREAD 1 = {}\n",
              resolution.steps, resolution.steps, resolution.directions, nf, fmin, ratio, fp, incidence, spread));
  const Outcome outcome = flow.run(compose(
      "TIME STEP = 4.\nNUMBER OF TIME STEPS = {}\nPROPAGATION = NO\nADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\n"
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nCOUPLING WITH = 'ONDRAKE'\n"
      "WAVE COUPLING PERIOD = 1\n",
      resolution.steps));
  if (!outcome.correct()) {
    ADD_FAILURE() << outcome.tail();
    return {};
  }
  return read_results("ODKRES");
}

constexpr double cell = 10.0, length = 60.0, width = 340.0;

FlowCase flat_water() {
  return FlowCase(triangulate({.nx = static_cast<int>(length / cell),
                               .ny = static_cast<int>(width / cell),
                               .dx = cell,
                               .dy = cell,
                               .jitter = 0.2,
                               .random_diagonals = true}),
                  [](double, double) { return -depth; });
}

/// The mean of a field over the points within half a cell of the line y.
double mean_at(const Results& results, const std::string& name, double y) {
  const std::vector<double>& field = results.last(name);
  double sum = 0.0;
  int count = 0;
  for (std::size_t k = 0; k < field.size(); ++k)
    if (std::abs(results.y[k] - y) <= 0.5 * cell) {
      sum += field[k];
      ++count;
    }
  return sum / count;
}

class CurrentJet : public testing::TestWithParam<Jet> {};

TEST_P(CurrentJet, TakesNoMomentumAlongItFromTheWavesThatCrossIt) {
  const Jet& jet = GetParam();
  const FlowCase flow = flat_water();
  const auto current = [&](double, double y) { return jet.speed * std::exp(-std::pow((y - jet_axis) / jet_width, 2)); };
  // The shortest waves take 130 s to the far side of the jet: 240 s see them steady. Past the jet the error in Sxy is
  // first order in the direction step and reaches the bars at 120 directions; by ratios of 1.03 that of the frequency
  // step is spent (docs/validation.md).
  const Results waves =
      run_across(flow, current, [](double, double) { return 0.0; }, jet.incidence, {.directions = 180, .steps = 60});
  if (HasFailure()) return;
  const auto mean_of = [&](const std::string& name, double y) { return mean_at(waves, name, y); };
  constexpr double before = 40.0;  // where the current is 0.8 % of the axis's
  const Stresses still = across_the_current(0.0, jet.incidence);
  const double sxy = mean_of("STRESS SXY", before);
  for (const double y : {jet_axis - jet_width, jet_axis, jet_axis + jet_width}) {
    SCOPED_TRACE(compose("at y = {}", y));
    const Stresses theory = across_the_current(current(0.0, y), jet.incidence);
    EXPECT_NEAR(mean_of("STRESS SXY", y) / sxy, theory.sxy / still.sxy, 0.02);
    EXPECT_NEAR(mean_of("STRESS SYY", y) / mean_of("STRESS SYY", before), theory.syy / still.syy, 0.02);
    EXPECT_NEAR(mean_of("WAVE HEIGHT HM0", y) / mean_of("WAVE HEIGHT HM0", before),
                std::sqrt(theory.variance / still.variance), 0.02);
  }
  // The force along the jet, times the depth, across the jet's four widths: the Sxy that it takes from the waves.
  std::vector<double> momentum = waves.last("FORCE FX");
  for (std::size_t k = 0; k < momentum.size(); ++k)
    if (std::abs(waves.y[k] - jet_axis) > 2.0 * jet_width) momentum[k] = 0.0;
  EXPECT_LE(std::abs(depth * flow.integral(momentum) / length) / sxy, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Jets, CurrentJet, testing::Values(Jet{"Opposing", -1.0, 45.0}, Jet{"Following", 0.5, 20.0}),
                         [](const auto& jet) { return std::string(jet.param.name); });

// The same waves on a uniform current: in the frame that moves with it they are the waves of still water, and the
// stresses are theirs (the bins weighed with the wave number and group velocity of the frequency they do not have
// on the current are not). Along x the current leaves each component its relative frequency and its speed across.
struct Drift {
  const char* name;
  double u, v;  ///< m/s
};

class UniformCurrent : public testing::TestWithParam<Drift> {};

TEST_P(UniformCurrent, CarriesTheStressesOfTheSameWavesInStillWater) {
  const Drift& drift = GetParam();
  constexpr double incidence = 45.0;
  const FlowCase flow = flat_water();
  const Results still = run_across(
      flow, [](double, double) { return 0.0; }, [](double, double) { return 0.0; }, incidence);
  const Results moving = run_across(
      flow, [&](double, double) { return drift.u; }, [&](double, double) { return drift.v; }, incidence);
  if (HasFailure()) return;
  for (const double y : {100.0, 200.0}) {
    SCOPED_TRACE(compose("at y = {}", y));
    for (const char* name : {"STRESS SXX", "STRESS SXY", "STRESS SYY", "BOTTOM VELOCITY", "WAVE POWER"}) {
      SCOPED_TRACE(name);
      EXPECT_NEAR(mean_at(moving, name, y) / mean_at(still, name, y), 1.0, 0.01);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drifts, UniformCurrent,
                         testing::Values(Drift{"AcrossOpposing", -1.0, 0.0}, Drift{"AcrossFollowing", 0.5, 0.0}),
                         [](const auto& drift) { return std::string(drift.param.name); });

}  // namespace
}  // namespace quirval::test
