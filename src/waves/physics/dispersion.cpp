/*
 * Solves the linear dispersion relation at each node and frequency, and stores the wave number,
 * the group velocity and a propagation factor in the medium. The solver picks its method by
 * relative depth: the deep-water formula, an explicit approximation, or that approximation refined
 * by iteration. Emptying shallow nodes is a separate step on the spectrum.
 */
#include "waves/physics/dispersion.h"

#include <cmath>

#include "waves/constants.h"

namespace quirval::waves {
namespace {

/// Hunt (1979): c² = g d / (y + 1/P(y)), with y = ω² d / g.
double hunt_wavenumber(double omega, double depth, double y) {
  double polynomial = 0.0;
  // Horner's scheme, from the highest power down. As y tends to 0, P tends to 1 and c² to g d, the
  // shallow-water limit.
  for (const double coefficient : {0.00011, 0.00039, 0.00171, 0.00654, 0.02174, 0.0632, 0.16084, 0.3555, 0.66667, 1.0})
    polynomial = polynomial * y + coefficient;
  return omega / std::sqrt(gravity * depth / (y + 1.0 / polynomial));
}

}  // namespace

double deep_wavenumber(double frequency) { return power<2>(two_pi * frequency) / gravity; }

double dispersion_wavenumber(double frequency, double depth) {
  const double deep = deep_wavenumber(frequency);
  const double y = deep * depth;
  // Here kd is about 5.6 or more and tanh(5.6) = 0.99997, so the deep-water value is within the
  // tolerance.
  if (y > 5.6) return deep;
  double k = hunt_wavenumber(two_pi * frequency, depth, y);
  if (y <= 3.2) return k;
  double previous = 0.0;
  do {
    previous = k;
    // A fixed point started from Hunt's value. It settles fast, because tanh is nearly flat at
    // these depths.
    k = deep / std::tanh(k * depth);
  } while (std::abs(k - previous) / k >= 1e-4);
  return k;
}

// The test avoids an overflow of sinh. `kd` must be positive, since 0 would give 0/0.
double group_velocity_ratio(double kd) { return 2.0 * kd > largest_exponent ? 0.5 : 0.5 + kd / std::sinh(2.0 * kd); }

void iniphy(const WaveSettings& settings, const SpectralGrid& grid, WaveMedium& medium) {
  for (int jf = 0; jf < grid.nf; ++jf) {
    const double frequency = grid.freq[jf];
    for (int node = 0; node < medium.depth.size(); ++node) {
      const double depth = medium.depth[node];
      const double k = settings.infinite_depth ? deep_wavenumber(frequency) : dispersion_wavenumber(frequency, depth);
      // The ratio times the phase speed ω/k. At 0.1 Hz in deep water, 0.5 × 15.6 = 7.8 m/s.
      const double cg = (settings.infinite_depth ? 0.5 : group_velocity_ratio(k * depth)) * two_pi * frequency / k;
      const double metric = settings.spherical_coordinates ? power<2>(earth_radius) * medium.cos_latitude[node] : 1.0;
      medium.k(node, jf) = k;
      medium.cg(node, jf) = cg;
      medium.propfac(node, jf) = cg / (k * power<2>(two_pi) * frequency * metric);
    }
  }
}

void ecrete(const Vector& depth, double min_depth, Spectrum& spectrum) {
  for (int jf = 0; jf < spectrum.nf(); ++jf) {
    for (int plane = 0; plane < spectrum.nplan(); ++plane) {
      const std::span<double> f = spectrum.bin(plane, jf);
      for (int node = 0; node < spectrum.npoin(); ++node) f[node] = depth[node] < min_depth ? 0.0 : f[node];
    }
  }
}

}  // namespace quirval::waves
