/*
 * Computes the logarithm of the gamma function and builds the incomplete gamma function and erf on
 * it. incomplete_gamma_p picks a power series or a continued fraction by the size of x, and both
 * scale their sum by gamma_weight, which calls ln_gamma. A series or fraction that has not settled
 * after 100 passes stops the run instead of returning a rough value.
 */
#include "frame/numerics/gamma.h"

#include <array>
#include <cmath>
#include <numbers>

#include "frame/stop.h"

namespace quirval {
namespace {

constexpr int most_terms = 100;
constexpr double accuracy = 3e-7;

double lanczos_formula(double x, double root_two_pi) {
  constexpr std::array lanczos{76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -5.36382e-6};
  double series = 1.0;
  double denominator = x;
  // The denominators run from x to x + 5, so x must not be 0.
  for (const double coefficient : lanczos) series += coefficient / denominator++;
  const double shifted = x + 4.5;
  return (x - 0.5) * std::log(shifted) - shifted + std::log(root_two_pi * series);
}

/// xᵃ e⁻ˣ / Γ(a)
double gamma_weight(double a, double x) { return std::exp(-x + a * std::log(x) - ln_gamma(a)); }

/// P(a, x) = weight · Σ xⁿ / (a (a + 1) … (a + n)), which converges fast for x < a + 1.
double ixor_gser(double a, double x) {
  if (x < 0.0) fail({.fr = "IXOR_GSER : X NEGATIF NON PREVU", .en = "IXOR_GSER: UNEXPECTED NEGATIVE X"});
  // Returning here avoids taking the logarithm of 0 in gamma_weight.
  if (x == 0.0) return 0.0;
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n <= most_terms; ++n) {
    // With a = 0.5 and x = 1 the terms are 2, 1.333, 0.533 and so on. For x < a + 1 each factor is
    // below 1, so they shrink from the start.
    term *= x / (a + n);
    sum += term;
    if (std::abs(term) < std::abs(sum) * accuracy) return sum * gamma_weight(a, x);
  }
  fail({.fr = "IXOR_GSER : ITERATION MAXIMUM DEPASSEE : {}", .en = "IXOR_GSER: MAXIMUM OF ITERATIONS REACHED: {}"},
       most_terms);
}

/// Q(a, x) = 1 − P(a, x) = weight · 1/(x + (1 − a)/(1 + 1/(x + (2 − a)/(1 + 2/(x + …))))), for x ≥ a + 1. Each pass
/// takes two convergents, rescaled so that they cannot overflow.
double ixor_gcf(double a, double x) {
  double even_numerator = 0.0;
  double even_denominator = 1.0;
  double odd_numerator = 1.0;
  double odd_denominator = x;
  double scale = 1.0;
  double previous = 0.0;
  for (int n = 1; n <= most_terms; ++n) {
    // With a = 0.5 and x = 2 the first pass gives denominators 2.5 and 7 and numerators 1 and 3,
    // so the fraction is 3/7, the same as 1/(2 + 0.5/(1 + 1/2)).
    even_denominator = (odd_denominator + even_denominator * (n - a)) * scale;
    even_numerator = (odd_numerator + even_numerator * (n - a)) * scale;
    odd_denominator = x * even_denominator + n * scale * odd_denominator;
    odd_numerator = x * even_numerator + n * scale * odd_numerator;
    // A zero denominator cannot be scaled by, so this pass gives no estimate and the next goes on
    // with the old scale.
    if (odd_denominator == 0.0) continue;
    scale = 1.0 / odd_denominator;
    const double fraction = odd_numerator * scale;
    if (std::abs((fraction - previous) / fraction) < static_cast<float>(accuracy)) return gamma_weight(a, x) * fraction;
    previous = fraction;
  }
  fail({.fr = "IXOR_GCF : ERREUR", .en = "IXOR_GCF: FATAL ERROR"});
}

}  // namespace

double ln_gamma(double x) {
  return lanczos_formula(x, 2.506628727465);  // off by 1.8e-7, which is below `accuracy`
}

double log_gamma_lanczos(double x) {
  if (x >= 1.0) return lanczos_formula(x, 2.506628275);
  // For 0 < x < 1, 2 - x lies above 1, so the recursion goes one level deep. At x = 0.5 the angle
  // is π/2 and the result is ln(π/2) - ln Γ(1.5), about 0.572.
  const double angle = std::numbers::pi * (1.0 - x);
  return std::log(angle / std::sin(angle)) - log_gamma_lanczos(2.0 - x);
}

double incomplete_gamma_p(double a, double x) { return x < a + 1.0 ? ixor_gser(a, x) : 1.0 - ixor_gcf(a, x); }

double erf_from_gamma(double x) {
  // Squaring loses the sign, which is put back below. The series serves while x² < 1.5 and the
  // fraction beyond.
  const double magnitude = incomplete_gamma_p(0.5, x * x);
  return x < 0.0 ? -magnitude : magnitude;
}

}  // namespace quirval
