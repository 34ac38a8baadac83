/*
 * Computes the rate at which depth-induced breaking removes energy at a node, by one of four
 * formulas. The caller asks breaking_frequency_choice which characteristic frequency the formula
 * needs, puts it into SurfState with the variance and the depth, and calls breaking_rate. The
 * fraction formula goes through breaking_qb, the Weibull formula through breaking_integral, which
 * first searches the range worth integrating; the other two are closed expressions.
 */
#include "waves/sources/breaking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "frame/numerics/gamma.h"
#include "waves/constants.h"
#include "waves/physics/dispersion.h"

namespace quirval::waves {
namespace {

// Corresponds to Hrms = √(8 m0) of about 2.8 mm.
constexpr double calm_variance = 1e-6;  // m²

double qb_by_bisection(double b) {
  if (b < 0.1) return 0.0;  // the root is below 1e-43, and soon underflows
  double low = 0.0;
  double high = b;
  while (true) {
    const double q = 0.5 * (low + high);
    const double residual = b * b * std::log(q) + 1.0 - q;
    // Written as a negation so that a NaN residual ends the loop instead of running forever.
    if (!(std::abs(residual) >= 1e-7)) return q;
    (residual > 0.0 ? high : low) = q;
  }
}

double qb_parabola(double b) { return b < 0.5 ? 0.0 : power<2>(2.0 * b - 1.0); }

/// One Newton step from the parabola.
double qb_corrected_parabola(double b) {
  if (b < 0.3) return 0.0;
  const double guess = qb_parabola(b);
  // Towards b = 1 the guess and the image both tend to 1 and the quotient below to 0/0, so the
  // parabola is kept there.
  if (b >= 0.9) return guess;
  const double image = std::exp((guess - 1.0) / (b * b));
  // Newton's step for q - exp((q - 1) / b²) = 0, multiplied through by b². For b = 0.5 the guess
  // is 0 and the image 0.0183, which gives 0.0198.
  return guess - b * b * (guess - image) / (b * b - image);
}

// The breaking probability times u times the density: the factor u weights each wave by its energy
// and turns n w uⁿ⁻¹ into n times scaled.
double weibull_integrand(double u, const EnergyDistribution& energies) {
  const double scaled = energies.w * std::pow(u, energies.n);
  return (1.0 - std::exp(-std::pow(u * energies.x, energies.m))) * energies.n * scaled * std::exp(-scaled);
}

/// The range in which the integrand counts, searched on a grid of 10 steps that closes in on its peak.
std::pair<double, double> integral_bounds(const EnergyDistribution& energies) {
  constexpr int steps = 10;
  constexpr int most_passes = 20;
  std::array<double, steps + 1> u{};
  // Energies are relative to their mean, so the search starts from 0 to 20 times the mean, in
  // steps of 2.
  u[steps] = 20.0;
  int low = 0;
  int high = steps;
  double threshold = 1e-4;
  bool rescaled = false;
  for (int pass = 0; pass < most_passes; ++pass) {
    const double step = (u[high] - u[low]) / steps;
    u[0] = u[low];
    low = 0;
    high = steps;
    // A value of exactly 0 after one step means that the exponential has underflowed and the grid
    // is too coarse to see the peak. The range is cut tenfold, once at most.
    if (!rescaled && weibull_integrand(u[0] + step, energies) == 0.0) {
      rescaled = true;
      u[steps] /= 10.0;
      continue;
    }
    bool past_peak = false;
    double previous = 0.0;
    for (int j = 1; j <= high; ++j) {
      u[j] = u[j - 1] + step;
      const double value = weibull_integrand(u[j], energies);
      // The first descent sets the threshold to 1 % of the value just before it, and the first
      // later value below that closes the range, which also ends the loop. With x = 1 and the
      // other parameters at 1, the values 0.234 at u = 2 and 0.072 at u = 4 set 0.0023, and the
      // range closes at u = 10.
      if (previous > value) {
        if (!past_peak) threshold = 0.01 * previous;
        past_peak = true;
        if (value < threshold) high = j;
      } else if (!past_peak && value < threshold && j > 1) {
        low = j;
      }
      previous = value;
    }
    // With two steps or fewer the peak is too narrow for this grid, and the next pass divides just
    // that interval.
    if (high - low > 2) break;
  }
  return {u[low], u[high]};
}

double maximum_height(const FractionBreaking& settings, const SurfState& surf) {
  const double depth_limit = settings.gamma * surf.depth;
  if (settings.hm_method == MaximumHeight::depth_limited) return depth_limit;
  if (settings.hm_method != MaximumHeight::steepness_limited) return 0.0;
  const double steepness_limit = settings.gamma2 / dispersion_wavenumber(surf.frequency, surf.depth);
  // The tanh joins both limits: the height tends to gamma times depth in shallow water and to
  // steepness_limit in deep water, and exceeds neither.
  return steepness_limit * std::tanh(depth_limit / steepness_limit);
}

/// Battjes and Janssen (1978): β = −(α/4) f Qb Hmax² / m0.
double breaking_fraction(const FractionBreaking& settings, const SurfState& surf) {
  // Keeps the division by the variance below away from zero.
  if (surf.variance <= calm_variance) return 0.0;
  const double height = maximum_height(settings, surf);
  const double qb = breaking_qb(std::sqrt(8.0 * surf.variance) / height, settings.qb_method);
  return -0.25 * settings.alpha * surf.frequency * qb * height * height / surf.variance;
}

/// Thornton and Guza (1983): β = −24 √(2π) B³ f m0^1.5 W / (γ² d³), where W is x or 1 − (1 + x)^−2.5 and
/// x = (Hrms / γd)².
double breaking_weighted(const WeightedBreaking& settings, const SurfState& surf) {
  const double x = 8.0 * surf.variance / power<2>(settings.gamma * surf.depth);
  // The power -5 of the square root is (1 + x)^-2.5, computed with an integer exponent.
  const double weight = settings.weighting == HeightWeighting::uniform ? x : 1.0 - power<-5>(std::sqrt(1.0 + x));
  return -24.0 * std::sqrt(two_pi) * power<3>(settings.b * std::sqrt(surf.variance) / surf.depth) * surf.frequency *
         weight / power<2>(settings.gamma);
}

/// Roelvink (1993): β = −2 α f Q. The variable shape narrows the distribution as the waves near the depth limit.
double breaking_weibull(const WeibullBreaking& settings, const SurfState& surf) {
  const double height_over_depth = std::sqrt(8.0 * surf.variance) / surf.depth;
  const double all_breaking = -2.0 * settings.alpha * surf.frequency;
  EnergyDistribution energies{.x = power<2>(height_over_depth / settings.gamma), .m = settings.exponent};
  if (settings.shape == WeibullShape::variable) {
    if (surf.variance <= calm_variance) return 0.0;
    // At half of gamma2 the tangent is 1 and n = 1.7; as the ratio nears gamma2, n grows without
    // limit, hence the cut at 98, where all waves count as breaking.
    energies.n = 1.0 + 0.7 * power<2>(std::tan(half_pi * height_over_depth / settings.gamma2));
    if (energies.n > 98.0) return all_breaking;
    // This w = Γ(1 + 1/n)ⁿ keeps the mean of u at 1: it is 1 for n = 1 and about 0.785 for n = 2.
    energies.w = std::exp(energies.n * log_gamma_lanczos(1.0 + 1.0 / energies.n));
  }
  return all_breaking * breaking_integral(energies);
}

/// Izumiya and Horikawa (1984): β = −C √(g ξ m0 / d³) √(n m0 / d² − threshold), with ξ = 2kd / sinh 2kd = 2n − 1.
double breaking_excess(const ExcessBreaking& settings, const SurfState& surf) {
  const double n = group_velocity_ratio(dispersion_wavenumber(surf.frequency, surf.depth) * surf.depth);
  // Below the threshold the excess is 0, which stops the breaking and keeps the square root real.
  const double excess = std::max(n * surf.variance / power<2>(surf.depth) - settings.threshold, 0.0);
  return -settings.coefficient * std::sqrt(gravity * (2.0 * n - 1.0) * surf.variance * excess / power<3>(surf.depth));
}

}  // namespace

double breaking_qb(double b, QbMethod method) {
  if (b >= 1.0) return 1.0;
  switch (method) {
    case QbMethod::bisection: return qb_by_bisection(b);
    case QbMethod::parabola: return qb_parabola(b);
    case QbMethod::corrected_parabola: return qb_corrected_parabola(b);
    // The fit passes 1 from b of about 0.88, so it has to be capped.
    case QbMethod::seventh_power: return std::min(2.4 * power<7>(b), 1.0);
  }
  return 0.0;
}

double breaking_integral(const EnergyDistribution& energies) {
  // The positive nodes of the 10-point Gauss-Legendre rule, with their weights.
  constexpr std::array<std::pair<double, double>, 5> rule{{{0.1488743389, 0.2955242247},
                                                           {0.4333953941, 0.2692667193},
                                                           {0.6794095682, 0.2190863625},
                                                           {0.8650633666, 0.1494513491},
                                                           {0.9739065285, 0.0666713443}}};
  const auto [low, high] = integral_bounds(energies);
  const double middle = 0.5 * (low + high);
  const double half_width = 0.5 * (high - low);
  double sum = 0.0;
  // Each node serves on both sides of the middle, so five rows give ten evaluations.
  for (const auto& [node, weight] : rule) {
    sum += weight * (weibull_integrand(middle + half_width * node, energies) +
                     weibull_integrand(middle - half_width * node, energies));
  }
  return half_width * sum;
}

double breaking_rate(const BreakingSettings& settings, const SurfState& surf) {
  switch (settings.option) {
    case BreakingFormula::fraction: return breaking_fraction(settings.fraction, surf);
    case BreakingFormula::weighted: return breaking_weighted(settings.weighted, surf);
    case BreakingFormula::weibull: return breaking_weibull(settings.weibull, surf);
    case BreakingFormula::excess: return breaking_excess(settings.excess, surf);
    default: return 0.0;
  }
}

CharacteristicFrequency breaking_frequency_choice(const BreakingSettings& settings) {
  switch (settings.option) {
    case BreakingFormula::fraction: return settings.fraction.ifcar;
    case BreakingFormula::weighted: return settings.weighted.ifcar;
    case BreakingFormula::weibull: return settings.weibull.ifcar;
    case BreakingFormula::excess: return settings.excess.ifcar;
    // Has no effect on the rate, which is 0 for such an option.
    default: return CharacteristicFrequency::fmoy;
  }
}

}  // namespace quirval::waves
