/*
 * Fills a spectrum from a parametric description, as a frequency shape times a directional
 * distribution. Each node works on its own copy of the parameters, adapted to the local wind if
 * the type asks for it. A JONSWAP shape, with a depth factor for one type, gives the energy at
 * each frequency, and a weighted pair of lobes spreads it over the directions. Nodes that the wind
 * rule declines keep what the spectrum already held.
 */
#include "waves/physics/parametric_spectrum.h"

#include <cmath>
#include <optional>

#include "frame/numerics/gamma.h"
#include "frame/stop.h"
#include "waves/constants.h"

namespace quirval::waves {
namespace {

constexpr double fp_min = 1e-4;     // Hz
constexpr double calm_wind = 1e-6;  // m/s
// exp(-99) is about 1e-43, which is taken as zero.
constexpr double negligible_exponent = 99.0;

/// The Phillips constant that gives a JONSWAP spectrum the height `hm0`, after Goda (1988).
double goda_alpha(const SpectrumParameters& p) {
  // A peak factor of 3.3 gives 0.0624 / 0.3053 = 0.204.
  const double shape = 0.0624 / (0.23 + 0.0336 * p.peak_factor - 0.185 / (1.9 + p.peak_factor));
  return shape * power<2>(p.hm0) * power<4>(two_pi * p.peak_frequency) / power<2>(gravity);
}

/// The fetch laws of JONSWAP, which end at the fully developed sea.
void apply_fetch_law(double wind_speed, SpectrumParameters& p) {
  // `nu` is the dimensionless peak frequency fp U / g, with 0.13 for the fully developed sea. A
  // wind of 10 m/s over 100 km gives 0.180, hence a peak at 0.177 Hz and a constant of 0.0105. The
  // wind speed must not be 0.
  double nu = std::max(2.84 * std::pow(gravity * p.fetch / power<2>(wind_speed), -0.3), 0.13);
  // Applied last, so the user's upper limit on the peak prevails even over the floor of 0.13.
  nu = std::min(nu, p.max_peak_frequency * wind_speed / gravity);
  p.phillips_constant = std::max(0.033 * std::pow(nu, 2.0 / 3.0), 0.0081);
  p.peak_frequency = nu * gravity / wind_speed;
}

/// The Phillips constant, peak and directions that hold under a wind; nothing if the point is to be left alone.
std::optional<SpectrumParameters> under_wind(SpectrumParameters p, double wind_x, double wind_y) {
  // This comparison and the one on `fetch_or_given` rely on the order in which SpectrumType
  // declares its values.
  if (p.type >= SpectrumType::height_along_wind) p.phillips_constant = goda_alpha(p);
  if (!follows_wind(p.type)) return p;
  if (const double speed = std::hypot(wind_x, wind_y); speed > calm_wind) {
    // The arguments are x then y because directions turn from the y axis: a wind along x gives
    // π/2.
    p.main_direction_1 = std::atan2(wind_x, wind_y);
    if (p.type <= SpectrumType::fetch_or_given) apply_fetch_law(speed, p);
  } else if (p.type != SpectrumType::fetch_or_given) {
    // In a calm, `fetch_or_given` falls back on the given parameters, while the other types that
    // follow the wind have no direction to offer.
    return std::nullopt;
  }
  // Leaves a single lobe. The second is still evaluated before its weight of 0 applies, so its
  // spread needs a value that gives a finite result.
  p.spread_2 = p.weight_factor = 1.0;
  return p;
}

/// E(f) = α g² (2π)⁻⁴ f⁻⁵ exp(−1.25 (fp/f)⁴) γ^exp(−(f − fp)² / 2σ²fp²), m²/Hz.
double jonswap_shape(const SpectrumParameters& p, double f) {
  const double fp = p.peak_frequency;
  if (fp <= fp_min) return 0.0;
  const double a = 0.5 * power<2>((f - fp) / ((f < fp ? p.sigma_a : p.sigma_b) * fp));
  const double b = 1.25 * power<4>(fp / f);
  // Reached below about a third of the peak frequency, since 1.25 × 3⁴ = 101.
  if (b >= negligible_exponent) return 0.0;
  const double enhancement = a < negligible_exponent ? std::pow(p.peak_factor, std::exp(-a)) : 1.0;
  return enhancement * p.phillips_constant * power<2>(gravity) / (power<4>(two_pi) * power<5>(f)) * std::exp(-b);
}

/// The JONSWAP shape times the depth factor of Kitaigorodskii. Dry ground has no waves.
double tma_shape(const SpectrumParameters& p, double f, double depth) {
  const double omega_h = two_pi * f * std::sqrt(std::max(depth, 0.0) / gravity);
  // The two branches meet at 0.5 for omega_h = 1, and the factor stays at 1 from omega_h = 2 on.
  const double factor = omega_h < 1.0 ? 0.5 * power<2>(omega_h) : 1.0 - 0.5 * power<2>(std::max(2.0 - omega_h, 0.0));
  return factor * jonswap_shape(p, f);
}

/// ∫ cos²ˢ over a half circle.
double spread_norm(double s) {
  // √π Γ(s + 1/2) / Γ(s + 1), through logarithms so that a large s does not overflow. For s = 1 it
  // is π/2.
  return std::exp(log_gamma_lanczos(s + 0.5) - log_gamma_lanczos(s + 1.0)) * std::sqrt(std::numbers::pi);
}

// The lobes, 1/rad, at an angle `offset` from their main direction.

double spread_cos(double offset, double s) {
  const double cosine = std::cos(offset);
  // The half circle facing away gets nothing; a negative cosine could not be raised to a
  // fractional power anyway.
  return cosine > 0.0 ? std::pow(cosine, 2.0 * s) / spread_norm(s) : 0.0;
}

double spread_cos_half(double offset, double s) {
  const double cosine = std::abs(std::cos(0.5 * offset));
  // At the cut, the cosine to the power 2s is 1e-8 whatever s is; for s = 2, 0.01⁴.
  const double cut = s > 0.1 ? std::pow(10.0, -4.0 / s) : 0.0;
  return cosine > cut ? 0.5 * std::pow(cosine, 2.0 * s) / spread_norm(s) : 0.0;
}

double spread_gauss(double offset, double sigma) {
  if (sigma <= 1e-4) return 0.0;
  // The remainder brings the offset into [-π, π], so a lobe near 0 also covers angles near 2π.
  const double exponent = -0.5 * power<2>(std::remainder(offset, two_pi) / sigma);
  return std::exp(std::max(exponent, -10.0)) / (std::sqrt(two_pi) * sigma);
}

/// D(θ), 1/rad.
double spreading(const SpectrumParameters& p, double theta) {
  const auto lobe = p.spreading == SpreadingFunction::gaussian            ? spread_gauss
                    : p.spreading == SpreadingFunction::half_angle_cosine ? spread_cos_half
                                                                          : spread_cos;
  const double value = p.weight_factor * lobe(theta - p.main_direction_1, p.spread_1) +
                       (1.0 - p.weight_factor) * lobe(theta - p.main_direction_2, p.spread_2);
  return value < (lobe == spread_cos ? 1e-9 : 1e-10) ? 0.0 : value;
}

}  // namespace

bool follows_wind(SpectrumType type) {
  using enum SpectrumType;
  return type == fetch_along_wind || type == fetch_or_given || type == phillips_along_wind || type == height_along_wind;
}

// Steps through the frequencies without building a grid, and takes the parameters as given, with
// neither wind nor depth.
bool shape_within_grid(const SpectrumParameters& parameters, const GridSettings& grid) {
  double frequency = grid.min_frequency;
  for (int jf = 0; jf < grid.nf; ++jf, frequency *= grid.frequency_ratio)
    if (jonswap_shape(parameters, frequency) > 0.0) return true;
  return false;
}

void speini(const SpectrumParameters& parameters, const SpectralGrid& grid, const SpectrumSites& sites,
            Spectrum& spectrum) {
  const SpectrumType type = parameters.type;
  if (type < SpectrumType::zero || type > SpectrumType::height_tma)
    fail({.fr = "SPEINI: OPTION INCONNUE : {}", .en = "SPEINI: UNKNOWN OPTION: {}"}, type);
  if (type == SpectrumType::zero) return spectrum.fill(0.0);

  std::vector<double> lobes(grid.nplan);
  for (int node = 0; node < spectrum.npoin(); ++node) {
    const std::optional<SpectrumParameters> local = under_wind(parameters, sites.wind_x[node], sites.wind_y[node]);
    if (!local) continue;
    // Only a wind makes the lobes differ between nodes; otherwise those of node 0 serve all, and
    // no node is skipped for those types.
    if (node == 0 || follows_wind(type))
      for (int plane = 0; plane < grid.nplan; ++plane) lobes[plane] = spreading(*local, grid.theta[plane]);
    for (int jf = 0; jf < grid.nf; ++jf) {
      double energy = type == SpectrumType::height_tma ? tma_shape(*local, grid.freq[jf], sites.depth[node])
                                                       : jonswap_shape(*local, grid.freq[jf]);
      // The threshold applies to E(f), before the energy is spread over directions.
      if (energy < parameters.min_spectrum_value) energy = 0.0;
      for (int plane = 0; plane < grid.nplan; ++plane) spectrum(node, plane, jf) = energy * lobes[plane];
    }
  }
}

}  // namespace quirval::waves
