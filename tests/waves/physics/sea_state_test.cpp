/*
 * Compares quantities derived from a spectrum with linear wave theory: power, bottom velocity,
 * direction, spread, Doppler shift and radiation forces. Each test takes a calm sea 10 m deep,
 * whose medium iniphy has already filled, and puts known variances into single bins. One bin then
 * acts as one wave, so the expected value can be written by hand. Changes to the currents or the
 * latitude are made on the finished state, after iniphy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/numerics/constants.h"
#include "support/meshes/mesh_builders.h"
#include "waves/constants.h"
#include "waves/physics/dispersion.h"
#include "waves/physics/doppler.h"
#include "waves/physics/moments.h"
#include "waves/physics/radiation.h"
#include "waves/wave_state.h"

namespace quirval::test {
namespace {

using namespace waves;

constexpr double depth = 10.0;
constexpr double k_at_10_m = 0.068019, cg_at_10_m = 8.0699;  // at 0.1 Hz
constexpr int tenth_hertz = 2;

WaveState calm_sea(int npoin) {
  WaveSettings settings;
  // The grid starts two steps of ratio 1.1 below 0.1 Hz, so that bin 2 falls on it: 0.1 / 1.21 ×
  // 1.1² = 0.1.
  settings.grid = {.nplan = 12, .nf = 8, .min_frequency = 0.1 / 1.21};
  WaveState state(npoin, settings.grid);
  state.medium.depth.fill(depth);
  iniphy(settings, state.grid, state.medium);
  return state;
}

// Divides by the bin's area, so that the bin integrates to the given variance. It assigns and does
// not add: a second call for the same bin replaces the first.
void put(WaveState& state, int node, int plane, int jf, double variance) {
  state.spectrum(node, plane, jf) = variance / (state.grid.dfreq[jf] * state.grid.dtheta);
}

TEST(SeaState, OneWaveHasThePowerAndTheBottomVelocityOfLinearTheory) {
  WaveState state = calm_sea(1);
  put(state, 0, 3, tenth_hertz, 0.25);
  FrequencySpectrum energy(state.grid);
  energy.direction_integral(state.spectrum);
  EXPECT_NEAR(energy.wave_power(0, state.medium.cg, 1025.0), 1.025 * 9.81 * 0.25 * cg_at_10_m, 2e-3);
  EXPECT_NEAR(energy.bottom_orbital_velocity(0, state.medium.k, depth),
              0.5 * two_pi * 0.1 / std::sinh(k_at_10_m * depth), 1e-4);
}

TEST(SeaState, MeanDirectionAndSpread) {
  WaveState state = calm_sea(3);
  for (const int plane : {9, 11}) put(state, 0, plane, 1, 0.5);
  put(state, 1, 0, 1, 1.0);
  // The last bin also carries the tail beyond the grid, f / (4 d) times its own variance. Dividing
  // by one plus that share makes its total 1, equal to the wave at 0°, and the mean of 0° and 90°
  // is 45°.
  const double tail_share = state.grid.freq.back() / (4.0 * state.grid.dfreq.back());
  put(state, 1, 3, state.grid.nf - 1, 1.0 / (1.0 + tail_share));
  DirectionalMoments moments;
  moments.integrate(state.spectrum, state.grid);

  EXPECT_NEAR(moments.mean_direction(0) / radians_per_degree, 300.0, 1e-10);
  EXPECT_NEAR(moments.directional_spread(0, 1.0) * radians_per_degree, 2.0 * std::sin(15.0 * radians_per_degree),
              1e-12);
  EXPECT_NEAR(moments.mean_direction(1) / radians_per_degree, 45.0, 1e-10);
  EXPECT_EQ(moments.mean_direction(2), 0.0);
}

TEST(Doppler, KeepsTheVarianceAndShiftsTheFrequencyUntilTheGridEnds) {
  WaveState state = calm_sea(5);
  const SpectralGrid& grid = state.grid;
  // At 0.1 Hz a current of 1 m/s shifts the frequency by k u / 2π = 0.0108 Hz, to between two
  // bins. At 0.005 m/s the shift is so small that the bin must stay exactly as it was; at −20 m/s
  // the absolute frequency is negative and the variance is dropped.
  const double currents[] = {1.0, -1.0, 0.005, -20.0, 1.0};
  for (int node = 0; node < 5; ++node) {
    state.medium.u[node] = currents[node];
    put(state, node, 3, node < 4 ? tenth_hertz : grid.nf - 1, 1.0);
  }
  // Shifts the last bin by 0.025 f, a quarter of the step of 0.1 f that would follow it. That
  // quarter falls off the grid and 0.75 stays.
  state.medium.u[4] = 0.025 * grid.freq.back() * two_pi / state.medium.k(4, grid.nf - 1);
  Spectrum absolute(5, grid);
  transf(state.spectrum, grid, state.medium, absolute);

  const auto moment = [&](int node, int order) {
    double sum = 0.0;
    for (int jf = 0; jf < grid.nf; ++jf)
      sum += std::pow(grid.freq[jf], order) * absolute(node, 3, jf) * grid.dfreq[jf] * grid.dtheta;
    return sum;
  };
  for (const int node : {0, 1}) {
    EXPECT_NEAR(moment(node, 0), 1.0, 1e-12);
    EXPECT_NEAR(moment(node, 1), 0.1 + currents[node] * state.medium.k(node, tenth_hertz) / two_pi, 1e-12);
  }
  EXPECT_EQ(absolute(2, 3, tenth_hertz), state.spectrum(2, 3, tenth_hertz));
  EXPECT_EQ(moment(3, 0), 0.0);
  EXPECT_NEAR(moment(4, 0), 0.75, 1e-12);
}

TEST(Radiation, ALinearWaveFieldGivesTheAnalyticForces) {
  const FeMesh mesh = rectangle_mesh(island_basin);
  const NodalGradient gradient(mesh);
  for (const bool spherical : {false, true}) {
    WaveState state = calm_sea(mesh.npoin);
    if (spherical) state.medium.cos_latitude.fill(0.5);
    for (int node = 0; node < mesh.npoin; ++node)
      put(state, node, 2, tenth_hertz, 1.0 + 0.3 * mesh.x[node] - 0.1 * mesh.y[node]);
    Radiation radiation(mesh.npoin, state.grid, gradient, spherical);
    radiation.radiation_forces(state.spectrum, state.medium);

    // Metres in a degree: the spherical mesh has its coordinates in degrees, and a degree of
    // longitude is half as long where cos φ = 0.5.
    const double degree = 6.4e6 * radians_per_degree;
    const double de_dx = spherical ? 0.3 / (0.5 * degree) : 0.3;
    const double de_dy = spherical ? -0.1 / degree : -0.1;
    const double n = state.medium.cg(0, tenth_hertz) * state.medium.k(0, tenth_hertz) / (two_pi * 0.1);
    const double xx = 1.75 * n - 0.5, xy = std::sqrt(3.0) / 4.0 * n, yy = 1.25 * n - 0.5;  // 30° from the x axis
    for (int node = 0; node < mesh.npoin; ++node) {
      EXPECT_NEAR(radiation.fx[node], -9.81 * (xx * de_dx + xy * de_dy) / depth, 1e-10 * de_dx);
      EXPECT_NEAR(radiation.fy[node], -9.81 * (xy * de_dx + yy * de_dy) / depth, 1e-10 * de_dx);
    }
  }
}

}  // namespace
}  // namespace quirval::test
