// A few unconnected nodes with everything that the source terms need.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "waves/constants.h"
#include "waves/physics/dispersion.h"
#include "waves/sources/friction_velocity.h"
#include "waves/sources/integration.h"

namespace quirval::test {

using namespace waves;

struct SampleSea {
  /// One node for each depth, at rest, under a wind along y if the settings have one.
  explicit SampleSea(const WaveSettings& chosen, const std::vector<double>& depths = {1000.0}, double wind_speed = 0.0)
      : settings(chosen),
        grid(chosen.grid),
        medium(std::ssize(depths), grid),
        wind(std::ssize(depths)),
        f(std::ssize(depths), grid) {
    std::ranges::copy(depths, medium.depth.begin());
    iniphy(settings, grid, medium);
    wind.v.fill(wind_speed);
    initialise_wind_state(settings, wind);
  }

  /// JONSWAP with γ = 3.3, spread as (2/π) cos² about the y axis.
  void fill_jonswap(double alpha, double peak) {
    for (int jf = 0; jf < grid.nf; ++jf) {
      const double x = grid.freq[jf] / peak;
      const double enhancement = std::pow(3.3, std::exp(-0.5 * power<2>((x - 1.0) / (x < 1.0 ? 0.07 : 0.09))));
      const double e = alpha * gravity * gravity * power<-4>(two_pi) * power<-5>(grid.freq[jf]) *
                       std::exp(-1.25 * power<-4>(x)) * enhancement;
      for (int plane = 0; plane < grid.nplan; ++plane) {
        // Exactly 0 across the wind, however the cosine is rounded: the quadrature skips empty bins.
        const double cosine = grid.cos_theta[plane] > 1e-9 ? grid.cos_theta[plane] : 0.0;
        std::ranges::fill(f.bin(plane, jf), e * 2.0 / std::numbers::pi * cosine * cosine);
      }
    }
  }

  /// The first block, under a wind that does not change.
  SeaBlock block() const {
    SeaBlock sea(grid, settings.infinite_depth);
    sea.load(f, medium, 0);
    sea.old_wind.load(wind, grid, 0, sea.size());
    sea.new_wind = sea.old_wind;
    return sea;
  }

  SourceTerms no_terms() const {
    SourceTerms terms(grid);
    terms.reset(f.npoin());
    return terms;
  }

  /// Returns the last rate of breaking.
  Vector advance(int steps, const WindUpdate& wind_at = {}) {
    SourceIntegrator integrator(settings, grid, f.npoin());
    for (int step = 1; step <= steps; ++step)
      integrator.semimp(step * settings.wave_time_step, medium, wind_at, wind, f);
    return integrator.sbeta;
  }

  FrequencySpectrum integrated(const Spectrum& values) const {
    FrequencySpectrum e(grid);
    e.direction_integral(values);
    return e;
  }

  double variance(int node = 0) const { return integrated(f).spectrum_variance(node); }
  double hm0(int node = 0) const { return 4.0 * std::sqrt(variance(node)); }

  WaveSettings settings;
  SpectralGrid grid;
  WaveMedium medium;
  WindState wind;
  Spectrum f;
};

}  // namespace quirval::test
