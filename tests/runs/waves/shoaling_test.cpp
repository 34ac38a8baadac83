// Waves onto a plane beach of 1:50, from 10 m of water, with nothing but their propagation: each component keeps its
// flux of energy towards the shore and turns by Snell's law; over a current toward the sea or the shore, its absolute
// frequency and its flux of action.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "beach.h"

namespace quirval::test {
namespace {

constexpr double fp = 0.1, ratio = 1.1;

struct Theory {
  double height_ratio;  ///< Hm0 at the depth over Hm0 at 10 m
  double direction;     ///< mean direction, degrees from the normal
};

/// Each component of the frequencies of the run, spread as cos²ˢ about `incidence` (degrees from the normal), keeps
/// E Cg cos α from 10 m to `depth`, with sin α / c the same.
Theory energy_flux(double depth, double incidence, int nf, double fmin, double spread) {
  double before = 0.0, after = 0.0, along = 0.0, across = 0.0;
  constexpr int steps = 3600;
  for (int jf = 0; jf < nf; ++jf) {
    const double f = fmin * std::pow(ratio, jf), df = f * (ratio - 1.0);
    const double k0 = wave_number(f, 10.0), k = wave_number(f, depth);
    const double cg0 = group_velocity(f, 10.0), cg = group_velocity(f, depth);
    for (int step = 0; step < steps; ++step) {
      const double alpha0 = -pi / 2 + (step + 0.5) * pi / steps;
      const double lobe = std::pow(std::max(std::cos(alpha0 - incidence * pi / 180.0), 0.0), 2.0 * spread);
      const double energy = jonswap(f, fp) * df * lobe, sine = std::sin(alpha0) * k0 / k;
      const double shoaled = energy * cg0 * std::cos(alpha0) / (cg * std::sqrt(1.0 - sine * sine));
      before += energy;
      after += shoaled;
      along += shoaled * sine;
      across += shoaled * std::sqrt(1.0 - sine * sine);
    }
  }
  return {std::sqrt(after / before), std::atan2(along, across) * 180.0 / pi};
}

/// k of the component of absolute frequency ω and along-shore wave number k_y over the depth h against a current U
/// toward the shore: σ(k) + k_x U = ω, on the branch whose action goes shoreward.
double wave_number_on(double omega, double ky, double depth, double current) {
  double kx = wave_number(omega / (2.0 * pi), depth);
  for (int i = 0; i < 100; ++i) {
    const double k = std::hypot(kx, ky), sigma = std::sqrt(gravity * k * std::tanh(k * depth));
    const double cg = 0.5 * (1.0 + 2.0 * k * depth / std::sinh(2.0 * k * depth)) * sigma / k;
    kx -= (sigma + kx * current - omega) / (cg * kx / k + current);
  }
  return kx;
}

/// The same over a current `q` / h toward the shore, m²/s: each component keeps its absolute frequency, its k_y and its
/// flux of action (Cg cos α + U) E / σ.
double action_flux(double depth, int nf, double fmin, double spread, double q) {
  double before = 0.0, after = 0.0;
  constexpr int steps = 3600;
  const double u0 = q / 10.0, u = q / depth;
  for (int jf = 0; jf < nf; ++jf) {
    const double f = fmin * std::pow(ratio, jf), df = f * (ratio - 1.0), sigma0 = 2.0 * pi * f;
    const double k0 = wave_number(f, 10.0), cg0 = group_velocity(f, 10.0);
    for (int step = 0; step < steps; ++step) {
      const double alpha0 = -pi / 2 + (step + 0.5) * pi / steps;
      const double energy = jonswap(f, fp) * df * std::pow(std::cos(alpha0), 2.0 * spread);
      const double ky = k0 * std::sin(alpha0), omega = sigma0 + k0 * std::cos(alpha0) * u0;
      const double kx = wave_number_on(omega, ky, depth, u), k = std::hypot(kx, ky);
      const double sigma = omega - kx * u, kh = k * depth;
      const double cg = 0.5 * (1.0 + 2.0 * kh / std::sinh(2.0 * kh)) * sigma / k;
      before += energy;
      after += energy * sigma / sigma0 * (cg0 * std::cos(alpha0) + u0) / (cg * kx / k + u);
    }
  }
  return std::sqrt(after / before);
}

struct Beach {
  const char* name;
  int nplan;         ///< 0 for the default
  double incidence;  ///< degrees from the normal
  double cell = 5.0, step = 2.0;
  double jitter = 0.0;
  int nf = 16;
  double fmin = 0.05;
  double width = 100.0, duration = 1200.0;
  double spread = 10.0;    ///< s of cos²ˢ
  double discharge = 0.0;  ///< of a current toward the shore, q / h, m²/s
};

class Shoaling : public testing::TestWithParam<Beach> {};

TEST_P(Shoaling, KeepsTheFluxOfEachComponentAndTurnsBySnellsLaw) {
  const Beach& beach = GetParam();
  const int nx = static_cast<int>(std::lround(550.0 / beach.cell)),
            ny = static_cast<int>(std::lround(beach.width / beach.cell));
  const FlowCase flow(triangulate({.nx = nx,
                                   .ny = ny,
                                   .dx = beach.cell,
                                   .dy = beach.cell,
                                   .jitter = beach.jitter,
                                   .random_diagonals = beach.jitter > 0.0}),
                      [](double x, double) { return -10.0 + x / 50.0; });
  // The current runs only where the water is 1 m deep or more, short of the shore.
  const Field water = [](double x, double) { return std::max(10.0 - x / 50.0, 0.0); };
  flow.write_fields("Q2DPRE",
                    {{"VELOCITY U      M/S",
                      [&](double x, double y) { return water(x, y) < 1.0 ? 0.0 : beach.discharge / water(x, y); }},
                     {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                     {"WATER DEPTH     M", water},
                     {"BOTTOM          M", [](double x, double) { return -10.0 + x / 50.0; }}});
  lay_waves(flow, along_x0);
  const int steps = static_cast<int>(std::lround(beach.duration / beach.step));
  write_file("ODKCAS", compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                               "WAVE TIME STEP = {}\nNUMBER OF WAVE STEPS = {}\nGRAPHIC PRINTOUT PERIOD = {}\n"
                               "GRAPHIC VARIABLES = 'HM0,DMOY,FX,FY'\n{}FREQUENCY COUNT = {}\n"
                               "MIN FREQUENCY = {}\nFREQUENCY RATIO = {}\nBOUNDARY SPECTRUM TYPE = 6\n"
                               "BOUNDARY HM0 = 1.\nBOUNDARY PEAK FREQUENCY = {}\nBOUNDARY MAIN DIRECTION 1 = {}\n"
                               "BOUNDARY SPREAD 1 = {}\n",
                               beach.step, steps, steps, beach.nplan > 0 ? compose("NPLAN = {}\n", beach.nplan) : "",
                               beach.nf, beach.fmin, ratio, fp, 90.0 - beach.incidence, beach.spread));
  const Outcome outcome = flow.run(
      compose("TIME STEP = {}\nNUMBER OF TIME STEPS = {}\nPREVIOUS COMPUTATION FILE FORMAT = 'MOREVAND'\n"
              "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nPROPAGATION = NO\n"
              "ADVECTION = NO\nLAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 1\n",
              beach.step, steps));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results waves = read_results("ODKRES");
  const std::vector<double>& height = waves.last("WAVE HEIGHT HM0");
  const std::vector<double>& direction = waves.last("MEAN DIRECTION");
  // Means over the points of the middle of the beach that stand within half a cell of a depth.
  const auto mean_at = [&](const std::vector<double>& field, double depth) {
    const double x = 50.0 * (10.0 - depth);
    double sum = 0.0;
    int count = 0;
    for (std::size_t k = 0; k < field.size(); ++k)
      if (std::abs(waves.x[k] - x) <= 0.5 * beach.cell &&
          std::abs(waves.y[k] - 0.5 * beach.width) <= 0.25 * beach.width) {
        sum += field[k];
        ++count;
      }
    return sum / count;
  };
  const double start = mean_at(height, 10.0);
  for (const double depth : {8.0, 4.0, 2.0}) {
    SCOPED_TRACE(compose("at {} m", depth));
    const Theory theory = energy_flux(depth, beach.incidence, beach.nf, beach.fmin, beach.spread);
    const double turned = 90.0 - mean_at(direction, depth);
    const double height_ratio = beach.discharge == 0.0
                                    ? theory.height_ratio
                                    : action_flux(depth, beach.nf, beach.fmin, beach.spread, beach.discharge);
    EXPECT_NEAR(mean_at(height, depth) / (start * height_ratio), 1.0, 0.05);
    if (beach.incidence != 0.0) {
      EXPECT_NEAR(turned, theory.direction, 2.0);
    }
    // Nothing dissipates, so the flux of along-shore momentum stays what it was and drives nothing.
    EXPECT_LE(std::abs(mean_at(waves.last("FORCE FY"), depth)),
              0.02 * std::abs(mean_at(waves.last("FORCE FX"), depth)));
  }
}

// The currents of 1 m²/s run at 0.1 m/s at 10 m and 0.5 m/s at 2 m: against them the waves stand within 1 % of the
// theory, with them 2.4 % above it at 4 m and 4.7 % at 2 m. With a spectrum cut at its peak (four frequencies from 0.07
// Hz) the shifted energy leaves the highest frequency and no theory of the components holds.
INSTANTIATE_TEST_SUITE_P(
    Beaches, Shoaling,
    testing::Values(Beach{"Normal", 0, 0.0, 5.0, 2.0, 0.0, 16, 0.05, 20.0, 400.0},
                    Beach{"Oblique", 0, 30.0, 5.0, 2.0, 0.0, 16, 0.05, 20.0, 400.0},
                    Beach{"ObliqueJittered", 0, 30.0, 5.0, 2.0, 0.2, 2, 0.1, 40.0, 400.0},
                    Beach{"BroadNormal", 0, 0.0, 5.0, 2.0, 0.0, 2, 0.1, 20.0, 400.0, 2.0},
                    Beach{"AgainstACurrent", 0, 0.0, 5.0, 2.0, 0.2, 16, 0.05, 20.0, 400.0, 10.0, -1.0},
                    Beach{"WithACurrent", 0, 0.0, 5.0, 2.0, 0.2, 16, 0.05, 20.0, 400.0, 10.0, 1.0}),
    [](const auto& beach) { return std::string(beach.param.name); });

}  // namespace
}  // namespace quirval::test
