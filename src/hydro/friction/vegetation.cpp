/*
 * Finds the drag of a stem array by a nested iteration. vegetation_friction tries a drag
 * coefficient, wake_length and depth_ratio turn it into a wake and a drop of the surface, and
 * these give a new coefficient; RootSearch takes the difference and picks the next trial. If the
 * outer loop does not settle, the result is an empty optional, while a failure of the inner loop
 * on the wake only falls back to half the spacing.
 */
#include "hydro/friction/vegetation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hydro/friction/friction_laws.h"

namespace quirval::hydro {
namespace {

constexpr int max_iterations = 200;
constexpr double tolerance = 0.001;

double power(double base, float exponent) { return std::pow(std::abs(base), double{exponent}); }

/// The length of the wake behind a stem, m. `resistance` is λ / h and `width` is dp · CD∞.
std::optional<double> wake_length(double length, double resistance, double width) {
  for (int k = 0; k < max_iterations; ++k) {
    const double decay = 1.0 / std::sqrt(std::abs(1.0 + 0.25 * resistance * length));
    const double next = std::pow(30.0 * decay * decay * decay, 1.429) * width;
    if (std::abs((next - length) / next) < tolerance) return next;
    // The mean of the old and the new length damps the steps, since decay makes the next length
    // depend on the present one.
    length = 0.5 * (length + next);
  }
  return std::nullopt;
}

/// The depth behind a row of stems over that in front of it. `blockage` is dp / sp.
double depth_ratio(double froude_squared, double drag, double blockage) {
  const double a = froude_squared * (1.0 - 0.5 * drag * blockage);
  const double d = 0.5 * (1.0 - blockage);
  const double b = -(froude_squared + d);
  // Without its cubic term the equation is b x² + d = 0; cubic_roots divides by a and cannot take
  // this case.
  if (std::abs(a) < 1e-10f) return std::sqrt(-d / b);
  const CubicRoots roots = cubic_roots(a, b, 0.0, d);
  // With blockage between 0 and 1 and a positive drag, the cubic is d > 0 at 0 and -0.5 · drag ·
  // blockage · froude_squared < 0 at 1, so a root lies between.
  for (int k = 0; k < roots.count; ++k)
    if (roots.values[k] > 0.0 && roots.values[k] < 1.0) return roots.values[k];
  return 1.0;
}

/// Plain steps until the residual changes sign, then a regula falsi with an anchor whose residual shrinks.
class RootSearch {
 public:
  double next(double x, double residual) {
    const bool bracketed = previous_.residual * anchor_.residual < 0.0;
    const bool crossed = residual * previous_.residual < 0.0;
    if (bracketed && crossed)
      anchor_.residual *= previous_.residual / (residual + previous_.residual);
    else
      anchor_ = previous_;
    previous_ = {x, residual};
    if (!bracketed && !crossed) return x + residual;
    return x - (x - anchor_.x) * residual / (residual - anchor_.residual);
  }

 private:
  struct Trial {
    double x = 1.0;
    // Zero residuals make both products in next zero at the first call, which thus returns x +
    // residual.
    double residual = 0.0;
  };
  Trial previous_, anchor_;
};

}  // namespace

double cylinder_drag_coefficient(double speed, double dp) {
  const double reynolds = speed * dp / water_viscosity;
  if (reynolds <= 800.0) return 3.07 / std::pow(reynolds, 0.168);
  // Rises from 1.0 at a Reynolds number of 6000 to 1.2 at 11000: 0.85 m/s past a stem of 0.01 m
  // gives 8500 and so 1.1.
  return 1.0 + 0.2 * std::clamp((reynolds - 6000.0) / 5000.0, 0.0, 1.0);
}

CubicRoots cubic_roots(double a, double b, double c, double d) {
  // With x = t - s the equation becomes t³ + 3 p t + 2 q = 0, so a must not be 0.
  const double s = b / (3.0 * a);
  const double p = c / (3.0 * a) - s * s;
  const double q = 0.5 * (d / a - c / a * s) + s * s * s;
  const double discriminant = p * p * p + q * q;
  if (discriminant > 0.0) {
    const double root = std::sqrt(discriminant);
    return {1, {std::cbrt(root - q) - std::cbrt(root + q) - s}};
  }
  const double r = std::sqrt(-p);
  const double angle = r > 0.0 ? std::acos(std::clamp(-q / (r * r * r), -1.0, 1.0)) : 0.0;
  CubicRoots roots{.count = 3};
  // The roots are not sorted: x³ - 6x² + 11x - 6 gives 3, 1, 2.
  for (int k = 0; k < 3; ++k) roots.values[k] = 2.0 * r * std::cos((angle + 2.0 * std::numbers::pi * k) / 3.0) - s;
  return roots;
}

std::optional<double> vegetation_friction(double speed, double depth, double bottom_cf, double gravity, Stems stems) {
  const auto [dp, sp] = stems;
  // Zero is a result here, not a failure, and the test keeps near-zero values out of the divisors
  // below.
  if (dp < 0.001f || sp < 0.01f || std::abs(speed) < 0.001f || depth < 0.001f) return 0.0;

  const double froude_squared = speed * speed / (gravity * depth);
  const double lone_drag = cylinder_drag_coefficient(speed, dp);
  const double frontal_area = dp * depth / (sp * sp);  // per unit of bed
  double drag = 1.0;
  double length = 0.5 * sp;
  RootSearch search;
  for (int k = 0; k < max_iterations; ++k) {
    const double lambda = 4.0 * drag * frontal_area + 8.0 * bottom_cf;
    length = wake_length(length, lambda / depth, dp * lone_drag).value_or(0.5 * sp);
    const double width = 0.24f * power(length, 0.59f) * power(dp * lone_drag, 0.41f);
    const double surface_drag = 2.0 * (1.0 - depth_ratio(froude_squared, drag, dp / sp)) / froude_squared;
    const double sheltering = 1.151f * power(length / sp, -0.483f) + 0.5 * power(width / sp, 1.1f);
    const double new_drag = surface_drag + 1.3124 * lone_drag * sheltering;
    // Returns the drag that was tried, within 0.1 % of the new one: 1.2 with a frontal_area of 0.5
    // gives 0.3.
    if (std::abs((new_drag - drag) / new_drag) < tolerance) return 0.5 * drag * frontal_area;
    drag = search.next(drag, new_drag - drag);
  }
  return std::nullopt;
}

}  // namespace quirval::hydro
