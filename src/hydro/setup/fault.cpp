/*
 * Computes the vertical displacement of the surface due to slip on a rectangular fault and adds it
 * to the depths of the mesh points near the epicentre. Mercator coordinates are turned into metres
 * on the ground, then into the frame of the fault, and the rake weights the two uplifts. Both
 * uplifts share one signed sum over the corners and differ in the term they hand to it.
 */
#include "hydro/setup/fault.h"

#include <cmath>
#include <numbers>

#include "frame/numerics/mercator.h"

namespace quirval::hydro {
namespace {

using std::numbers::pi;

constexpr double degree = pi / 180.0;

/// On the trace of a fault that reaches the surface, a term without a denominator vanishes.
double ratio(double numerator, double denominator) { return denominator == 0.0 ? 0.0 : numerator / denominator; }

/// One corner of the fault as seen from the point, in Okada's symbols.
struct Corner {
  double xi, eta, q, sin_dip, cos_dip;
  double r = std::sqrt(xi * xi + eta * eta + q * q);
  // The depth of the corner: lower_depth for eta = p, and lower_depth - width * sin_dip for eta =
  // p - width.
  double d_tilde = eta * sin_dip - q * cos_dip;
  // The computed cosine of a right angle is about 6e-17 and not 0, so a tolerance is needed to
  // avoid dividing by it.
  bool vertical = std::abs(cos_dip) < 1e-8;
};

double strike_slip_term(const Corner& c) {
  if (c.r == 0.0) return 0.0;
  // Where r + eta is 0 its logarithm would be infinite, so -log(r - eta) replaces it: r = 5 and
  // eta = -5 give -log(10).
  const double log_r_eta = c.r + c.eta > 0.0 ? std::log(c.r + c.eta) : -std::log(c.r - c.eta);
  const double i4 = c.vertical ? ratio(-c.q, 2.0 * (c.r + c.d_tilde))
                               : (std::log(c.r + c.d_tilde) - c.sin_dip * log_r_eta) / (2.0 * c.cos_dip);
  return ratio(c.d_tilde * c.q, c.r * (c.r + c.eta)) + ratio(c.q * c.sin_dip, c.r + c.eta) + i4 * c.sin_dip;
}

double dip_slip_term(const Corner& c) {
  const double x = std::hypot(c.xi, c.q);
  // This already includes the factor cos_dip that Okada's formula applies to I5, which is why it
  // is 0 for a vertical fault.
  const double i5 =
      c.vertical
          ? 0.0
          : std::atan(ratio(c.eta * (x + c.q * c.cos_dip) + x * (c.r + x) * c.sin_dip, c.xi * (c.r + x) * c.cos_dip));
  return ratio(c.d_tilde * c.q, c.r * (c.r + c.xi)) + c.sin_dip * (std::atan(ratio(c.xi * c.eta, c.q * c.r)) - i5);
}

/// Chinnery's alternating sum over the four corners.
double chinnery_sum(double (*term)(const Corner&), const FaultPlane& fault, double x, double y) {
  const double sin_dip = std::sin(fault.dip);
  const double cos_dip = std::cos(fault.dip);
  const double p = y * cos_dip + fault.lower_depth * sin_dip;
  const double q = y * sin_dip - fault.lower_depth * cos_dip;
  const auto edge = [&](double xi) {
    return term({xi, p, q, sin_dip, cos_dip}) - term({xi, p - fault.width, q, sin_dip, cos_dip});
  };
  return -(edge(x + fault.length / 2.0) - edge(x - fault.length / 2.0)) / (2.0 * pi);
}

double isometric_latitude(double latitude) { return std::log(std::tan(pi / 4.0 + latitude / 2.0)); }

}  // namespace

double strike_slip_uplift(const FaultPlane& fault, double x, double y) {
  return chinnery_sum(strike_slip_term, fault, x, y);
}

double dip_slip_uplift(const FaultPlane& fault, double x, double y) { return chinnery_sum(dip_slip_term, fault, x, y); }

void fault_displacement_init(std::span<double> h, std::span<const double> x, std::span<const double> y,
                             const std::array<double, 10>& parameters, const GeographicOrigin& origin) {
  const auto [upper_depth, length, width, slip, strike, dip, rake, latitude, longitude, influence] = parameters;
  const FaultPlane fault{length, width, upper_depth + width * std::sin(dip * degree), dip * degree};
  const double sin_strike = std::sin(strike * degree);
  const double cos_strike = std::cos(strike * degree);
  const auto along = [&](double east, double north) { return sin_strike * east + cos_strike * north; };
  // With a strike of 0 the fault runs north and dips to the east, so this points west, up the dip.
  const auto across = [&](double east, double north) { return sin_strike * north - cos_strike * east; };

  const double origin_ordinate = isometric_latitude(origin.latitude * degree);
  const double epicentre_x = mercator_earth_radius * (longitude - origin.longitude) * degree;
  const double epicentre_y = mercator_earth_radius * (isometric_latitude(latitude * degree) - origin_ordinate);

  for (std::size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - epicentre_x;
    const double dy = y[i] - epicentre_y;
    // An influence of 1 reaches two lengths along the strike and two widths across it, in map
    // distances. The negated comparison also skips a NaN.
    if (!(std::hypot(along(dx, dy) / length, across(dx, dy) / width) < 2.0 * std::abs(influence))) continue;

    const double point_latitude = 2.0 * std::atan(std::exp(origin_ordinate + y[i] / mercator_earth_radius)) - pi / 2.0;
    // Mercator stretches distances by 1 / cos(latitude): at 60 degrees, 1000 m on the map are 500
    // m on the ground.
    const double east = std::cos(point_latitude) * dx;
    const double north = mercator_earth_radius * (point_latitude - latitude * degree);
    const double fault_x = along(east, north);
    // The frame starts above the lower edge, so this shift puts the epicentre above the middle of
    // the upper edge.
    const double fault_y = across(east, north) + width * std::cos(fault.dip);
    h[i] += slip * (std::cos(rake * degree) * strike_slip_uplift(fault, fault_x, fault_y) +
                    std::sin(rake * degree) * dip_slip_uplift(fault, fault_x, fault_y));
  }
}

}  // namespace quirval::hydro
