/*
 * Turns the wind at the old and new times into growth of the waves, and that growth into a stress
 * on the air. The exponential formulas share one loop, `add_growth`, which builds a small rate
 * object for each node and frequency and evaluates it for each direction. Linear growth does not
 * depend on the spectrum and goes straight into `terms.tot`. The stress is summed over the
 * resolved spectrum, then completed with an integral over the frequencies above the grid.
 */
#include "waves/sources/wind_input.h"

#include <algorithm>
#include <cmath>

#include "waves/constants.h"

namespace quirval::waves {
namespace {

/// One frequency at one node under the wind of one time.
struct ForcedWave {
  double omega = 0.0;        ///< rad/s
  double phase_speed = 0.0;  ///< m/s
  double ustar = 0.0;
  double z0 = 0.0;
};

// Each of the following gives a growth rate, 1/s, from the cosine of the angle between the wave and the wind.

/// Janssen (1991): β = ω (ρa/ρw) (βm/κ²) μ ln⁴μ x², with x = (u*/c + zα) cos and μ = (g z0/c²) exp(κ/x) below 1.
struct JanssenRate {
  double scale = 0.0;
  double inverse_age = 0.0;
  // The logarithm of g z0/c², kept as such so that `operator()` only adds κ/x to obtain ln μ.
  double log_roughness = 0.0;
  double von_karman = 0.0;

  double operator()(double cosine) const {
    // Leaves out waves across or against the wind, and keeps κ/x from growing without bound as the
    // cosine nears zero.
    if (cosine <= 0.01) return 0.0;
    const double x = inverse_age * cosine;
    const double log_mu = log_roughness + von_karman / x;
    return log_mu < 0.0 ? scale * std::exp(log_mu) * x * x * power<4>(log_mu) : 0.0;
  }
};

/// Snyder et al. (1981): β = 0.25 ω (ρa/ρw) max(0, 28 (u*/c) cos − 1).
struct SnyderRate {
  double scale = 0.0;
  // Includes the factor 28. With u* = 0.5 and c = 10 m/s it is 1.4, so waves grow only where the
  // cosine exceeds 0.71.
  double wind_over_wave = 0.0;

  double operator()(double cosine) const { return scale * std::max(wind_over_wave * cosine - 1.0, 0.0); }
};

/// Yan (1987): β = ω ((A s² + B s + C) cos + D), with s = u*/c. It damps waves that run against the wind.
struct YanRate {
  double along_wind = 0.0;
  double offset = 0.0;

  double operator()(double cosine) const { return along_wind * cosine + offset; }
};

/// `rate_of` turns a `ForcedWave` into one of the rates above.
template <class RateOf>
void add_growth(const SeaBlock& sea, double cimpli, SourceTerms& terms, RateOf rate_of) {
  // One rate object per node, rebuilt for each frequency before the directions are visited, so
  // logarithms and powers that do not depend on direction are computed once. The block may hold at
  // most `block_size` nodes.
  std::array<decltype(rate_of(ForcedWave{})), block_size> old_rate, new_rate;
  NodeValues rate{}, slope{};
  const int count = sea.size();
  for (int jf = 0; jf < sea.grid.nf; ++jf) {
    const double omega = two_pi * sea.grid.freq[jf];
    for (int i = 0; i < count; ++i) {
      const double phase_speed = omega / sea.k(i, jf);
      old_rate[i] = rate_of({omega, phase_speed, sea.old_wind.ustar[i], sea.old_wind.z0[i]});
      new_rate[i] = rate_of({omega, phase_speed, sea.new_wind.ustar[i], sea.new_wind.z0[i]});
    }
    for (int plane = 0; plane < sea.grid.nplan; ++plane) {
      const NodeValues& old_cosine = sea.old_wind.alignment[plane];
      const NodeValues& new_cosine = sea.new_wind.alignment[plane];
      for (int i = 0; i < count; ++i) {
        // The rate under the new wind alone is kept in `slope`, because `add_rate` takes it beside
        // the blended one.
        slope[i] = new_rate[i](new_cosine[i]);
        rate[i] = blend(old_rate[i](old_cosine[i]), slope[i], cimpli);
      }
      terms.add_rate(sea.f, plane, jf, rate, slope);
    }
  }
}

/// ∫ (βm/κ²) μ ln⁴μ dY/Y over the waves above `last_frequency`, with Y = ω √(z0/g) running up to 1.
double tail_stress_integral(const WindInputSettings& settings, double ustar, double z0, double last_frequency) {
  constexpr int steps = 50;
  const double bounded_ustar = std::clamp(ustar, 1e-6, 5.0);
  const double charnock = std::min(gravity * z0 / (ustar * ustar), 0.11);
  const double time_scale = std::sqrt(charnock) * bounded_ustar / gravity;  // √(z0/g)
  // The integral starts no lower than ω = 0.05 g/u*, where a deep-water wave travels at 20 u*.
  const double first_y = time_scale * std::max(two_pi * last_frequency, 0.05 * gravity / bounded_ustar);
  // Written as a negation so that NaN also returns 0: with u* and z0 both zero, the Charnock
  // number is 0/0. It also keeps a zero `time_scale` out of the division below.
  if (!(first_y > 0.0 && first_y < 1.0)) return 0.0;
  const double dy = (1.0 - first_y) / steps;
  double sum = 0.0;
  for (int step = 0; step < steps; ++step) {
    const double y = first_y + step * dy;
    const double x = bounded_ustar * y / (time_scale * gravity) + settings.wave_age_shift;
    // Here y² equals g z0/c² for deep-water waves. Where μ is capped at 1 its logarithm is zero,
    // so the step adds nothing; the cap of 20 keeps the exponential finite.
    const double mu = std::min(y * y * std::exp(std::min(settings.von_karman / x, 20.0)), 1.0);
    sum += mu * power<4>(std::log(mu)) / y;
  }
  return settings.beta_max / power<2>(settings.von_karman) * sum * dy;
}

}  // namespace

void wind_input(const WaveSettings& settings, const SeaBlock& sea, SourceTerms& terms) {
  const WindInputSettings& input = settings.sources.wind_input;
  const double cimpli = settings.sources.cimpli;
  const double density_ratio = input.air_density / settings.water_density;
  switch (input.svent) {
    case WindInput::janssen:
      return add_growth(sea, cimpli, terms, [&](const ForcedWave& wave) {
        return JanssenRate{.scale = wave.omega * density_ratio * input.beta_max / power<2>(input.von_karman),
                           .inverse_age = wave.ustar / wave.phase_speed + input.wave_age_shift,
                           .log_roughness = std::log(gravity * wave.z0 / power<2>(wave.phase_speed)),
                           .von_karman = input.von_karman};
      });
    case WindInput::snyder:
      return add_growth(sea, cimpli, terms, [&](const ForcedWave& wave) {
        return SnyderRate{.scale = 0.25 * wave.omega * density_ratio,
                          .wind_over_wave = 28.0 * wave.ustar / wave.phase_speed};
      });
    case WindInput::yan:
      return add_growth(sea, cimpli, terms, [&](const ForcedWave& wave) {
        const double s = wave.ustar / wave.phase_speed;
        return YanRate{
            .along_wind = wave.omega * ((input.wind3_coef_a * s + input.wind3_coef_b) * s + input.wind3_coef_c),
            .offset = wave.omega * input.wind3_coef_d};
      });
    default: return;
  }
}

void wave_stress(const WaveSettings& settings, const SeaBlock& sea, const Spectrum& input, std::span<double> tau_wave) {
  const SpectralGrid& grid = sea.grid;
  const BlockWind& wind = sea.new_wind;
  const int count = sea.size();
  const double density_ratio = settings.water_density / settings.sources.wind_input.air_density;
  NodeValues along_x{}, along_y{};
  for (int jf = 0; jf < grid.nf; ++jf) {
    // Momentum is energy over phase speed, and g/c is ω in deep water, hence the factor 2πf. The
    // ratio of water to air density gives a stress per density of air.
    const double weight = density_ratio * two_pi * grid.freq[jf] * grid.dfreq[jf] * grid.dtheta;
    for (int plane = 0; plane < grid.nplan; ++plane) {
      const std::span<const double> gain = input.bin(plane, jf);
      for (int i = 0; i < count; ++i) {
        along_x[i] += weight * grid.sin_theta[plane] * gain[i];
        along_y[i] += weight * grid.cos_theta[plane] * gain[i];
      }
    }
  }
  // Beyond the last frequency the density is taken to fall as f⁻⁵, so E f⁵ is constant and taken
  // from the last bin. Janssen's growth contributes the ratio of air to water density, which
  // cancels the ratio used above.
  const double tail_weight = power<4>(two_pi) * power<5>(grid.freq.back()) * grid.dtheta / power<2>(gravity);
  for (int i = 0; i < count; ++i) {
    double downwind = 0.0;
    for (int plane = 0; plane < grid.nplan; ++plane)
      downwind += power<3>(std::max(wind.alignment[plane][i], 0.0)) * sea.f(i, plane, grid.nf - 1);
    // Of the three powers of the cosine in `downwind`, two come from the growth rate and one from
    // projecting on the wind, so the tail acts along the wind direction.
    const double tail = power<2>(wind.ustar[i]) * tail_weight * downwind *
                        tail_stress_integral(settings.sources.wind_input, wind.ustar[i], wind.z0[i], grid.freq.back());
    tau_wave[i] =
        std::hypot(along_x[i] + std::sin(wind.direction[i]) * tail, along_y[i] + std::cos(wind.direction[i]) * tail);
  }
}

// The floor on u* gives a calm node a huge but finite frequency, for which the filter in
// `linear_growth` is zero. A u* of 0.5 m/s gives about 0.11 Hz.
double pierson_moskowitz_frequency(double ustar) { return gravity / (28.0 * two_pi * std::max(ustar, 1e-20)); }

void linear_growth(const SeaBlock& sea, double cimpli, SourceTerms& terms) {
  const int count = sea.size();
  const auto add_share = [&](const BlockWind& wind, double share) {
    NodeValues strength{};
    for (int jf = 0; jf < sea.grid.nf; ++jf) {
      for (int i = 0; i < count; ++i) {
        // At the Pierson-Moskowitz frequency the filter is e⁻¹ ≈ 0.37; at half of it, e⁻¹⁶.
        const double filter = std::exp(-power<4>(pierson_moskowitz_frequency(wind.ustar[i]) / sea.grid.freq[jf]));
        strength[i] = share * 1.5e-3 / power<2>(gravity) * power<4>(wind.ustar[i]) * filter;
      }
      for (int plane = 0; plane < sea.grid.nplan; ++plane) {
        const std::span<double> total = terms.tot.bin(plane, jf);
        const NodeValues& cosine = wind.alignment[plane];
        for (int i = 0; i < count; ++i) total[i] += strength[i] * power<4>(std::max(cosine[i], 0.0));
      }
    }
  };
  add_share(sea.old_wind, 1.0 - cimpli);
  add_share(sea.new_wind, cimpli);
}

}  // namespace quirval::waves
