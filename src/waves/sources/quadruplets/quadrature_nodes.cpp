#include "waves/sources/quadruplets/quadrature_nodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/stop.h"
#include "waves/constants.h"

// Frequencies and wave numbers are relative to those of the centre wave, whose wave vector is (1, 0). A wave of
// frequency q then has the wave number q².

namespace quirval::waves {
namespace {

using std::numbers::pi;

/// The bounds of the intervals of the frequency of wave 1.
std::vector<double> f1f1f1(int iq_om1) {
  switch (iq_om1) {
    case 1: return {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.11, 1.25, 1.42, 1.67, 2.0, 2.5, 3.3};
    case 2:
      return {0.32, 0.35, 0.39, 0.44, 0.5,  0.56, 0.63, 0.7,  0.78, 0.86, 0.92, 0.97, 1.0, 1.03,
              1.08, 1.13, 1.2,  1.28, 1.37, 1.48, 1.5,  1.65, 1.85, 2.1,  2.4,  2.7,  3.2};
    case 3: return {0.3, 0.48, 0.64, 0.78, 0.9, 1.0, 1.12, 1.28, 1.5, 1.8, 2.4, 3.4};
    case 4: {
      std::vector<double> bounds;
      for (int step = -20; step <= 20; ++step) bounds.push_back(std::pow(3.0, step / 10.0));
      return bounds;
    }
    case 7:
      return {1.0 / 3.0, 0.4, 0.46, 0.52, 0.6,  0.7, 0.79, 0.86, 0.92, 0.97, 1.0,
              1.04,      1.1, 1.18, 1.28, 1.42, 1.6, 1.84, 2.14, 2.52, 3.0};
    default: fail("ARRET DANS POINT : VALEUR INCONNUE DE IQ_OM1");
  }
}

struct WaveVector {
  double x = 0.0;
  double y = 0.0;

  double length() const { return std::sqrt(x * x + y * y); }
  double dot(const WaveVector& other) const { return x * other.x + y * other.y; }
};

WaveVector wave_vector(double frequency, double angle) {
  return {power<2>(frequency) * std::cos(angle), power<2>(frequency) * std::sin(angle)};
}

/// A term of the coupling that is left out, with a warning, where its denominator vanishes.
double singular_term(std::string_view name, double numerator, double denominator) {
  constexpr double zero = 1e-10;
  if (std::abs(denominator) >= zero) return numerator / denominator;
  say("WARNING DANS COUPLE : {} ON A : {} !", name, std::abs(numerator) < zero ? "0/0" : "INFINI");
  say("TERME {} NON PRIS EN COMPTE DANS LE CALCUL.", name);
  return 0.0;
}

/// The coupling coefficient of four deep-water waves with k0 + k1 = k2 + k3, after Webb (1978).
double couple(const WaveVector& k0, const WaveVector& k1, const WaveVector& k2, const WaveVector& k3) {
  const double m0 = k0.length(), m1 = k1.length(), m2 = k2.length(), m3 = k3.length();
  const double d01 = k0.dot(k1), d02 = k0.dot(k2), d03 = k0.dot(k3);
  const double d12 = k1.dot(k2), d13 = k1.dot(k3), d23 = k2.dot(k3);
  const double sum01 = power<2>(std::sqrt(m0) + std::sqrt(m1));
  const double gap02 = power<2>(std::sqrt(m0) - std::sqrt(m2));
  const double gap03 = power<2>(std::sqrt(m0) - std::sqrt(m3));
  double kernel = 0.25 * ((d02 + d13) * gap02 * gap02 + (d03 + d12) * gap03 * gap03 - (d01 + d23) * sum01 * sum01) +
                  2.5 * m0 * m1 * m2 * m3 + 0.5 * (d03 * d12 + d02 * d13 + d01 * d23) +
                  sum01 * gap02 * gap03 * (m0 + m1 + m2 + m3);
  kernel += 2.0 * sum01 * (m0 * m1 - d01) * (m2 * m3 - d23) / (WaveVector{k0.x + k1.x, k0.y + k1.y}.length() - sum01);
  kernel += singular_term("(1-3)", 2.0 * gap02 * (m0 * m2 + d02) * (m1 * m3 + d13),
                          WaveVector{k0.x - k2.x, k0.y - k2.y}.length() - gap02);
  kernel += singular_term("(1-4)", 2.0 * gap03 * (m0 * m3 + d03) * (m1 * m2 + d12),
                          WaveVector{k0.x - k3.x, k0.y - k3.y}.length() - gap03);
  return 0.25 * pi * power<2>(gravity * kernel) / std::sqrt(m0 * m1 * m2 * m3);
}

/// The Gauss-Chebyshev node `index` of `count` on [from, to]. All have the weight π / count.
double chebyshev_node(int index, int count, double from, double to) {
  return 0.5 * (from + to) + 0.5 * (to - from) * std::cos((index + 0.5) * pi / count);
}

/// The cosines of the angle of wave 1, of frequency r, on each side of the one at which the integrand is singular.
/// Outside 1/3 < r < 3 some fall below −1, and are left out.
std::vector<QuadraturePoint> angle_rule(double r, int count) {
  const double singular = (power<4>(1.0 + r) - 4.0 * (1.0 + power<4>(r))) / (8.0 * r * r);
  std::vector<QuadraturePoint> rule;
  for (const double end : {-1.0, 1.0}) {
    for (int index = 0; index < count; ++index) {
      const double cosine = chebyshev_node(index, count, std::min(end, singular), std::max(end, singular));
      if (cosine < -1.0) continue;
      rule.push_back({cosine, std::sqrt(std::abs(cosine - singular) / (1.0 + end * cosine)) * pi / count});
    }
  }
  return rule;
}

/// The shares of the sum frequency that wave 2 takes, up to one half. `span` is 2 |k0 + k1| / (1 + r)²; above 1 the
/// locus of resonance is two loops, and the integrand is singular at both ends.
std::vector<QuadraturePoint> split_rule(double span, const std::vector<QuadraturePoint>& legendre) {
  const int count = static_cast<int>(legendre.size());
  const double least = 0.5 - 0.25 * span;
  std::vector<QuadraturePoint> rule;
  for (int index = 0; index < count; ++index) {
    QuadraturePoint point;
    if (span < 1.0) {
      point.node = least + (0.5 - least) * 0.25 * power<2>(1.0 + legendre[index].node);
      point.weight =
          legendre[index].weight * std::sqrt((0.5 - least) / (power<2>(point.node - 0.5) + 0.25 * (1.0 - span)));
    } else {
      const double gap = 0.5 * std::sqrt(span - 1.0);
      point.node = chebyshev_node(index, count, least, 0.5 - gap);
      point.weight = pi / count / std::sqrt(0.5 + gap - point.node);
    }
    const double a = point.node;
    point.weight /= 2.0 * a * (1.0 - a) * std::sqrt((1.0 - least - a) * (power<2>(a - 0.5) + 0.25 * (1.0 + span)));
    rule.push_back(point);
  }
  return rule;
}

/// The angle between the sides a and b of a triangle.
double corner_angle(double a, double b, double opposite) {
  return std::acos(std::clamp((a * a + b * b - opposite * opposite) / (2.0 * a * b), -1.0, 1.0));
}

/// The quadruplet in which wave 1 has the frequency r and the direction `theta1`, and wave 2 the frequency q2.
GqmConfiguration configuration_at(const SpectralGrid& grid, double r, double theta1, double q2, double weight) {
  const auto nearest = [](double value) { return static_cast<int>(std::lround(value)); };
  const auto relative = [&](double q) { return RelativeFrequency{nearest(grid.index_shift(q)), power<4>(q)}; };
  const double q3 = 1.0 + r - q2;
  const WaveVector k0{1.0, 0.0};
  const WaveVector k1 = wave_vector(r, theta1);
  const WaveVector sum{k0.x + k1.x, k1.y};
  const double axis = std::atan2(sum.y, sum.x);
  const double opening2 = corner_angle(sum.length(), q2 * q2, q3 * q3);
  const double opening3 = corner_angle(sum.length(), q3 * q3, q2 * q2);
  const auto geometry = [&](double side) {
    const double theta2 = axis + side * opening2;
    const double theta3 = axis - side * opening3;
    return GqmConfiguration::Geometry{nearest(theta2 / grid.dtheta), nearest(theta3 / grid.dtheta),
                                      weight * couple(k0, k1, wave_vector(q2, theta2), wave_vector(q3, theta3))};
  };
  return {relative(r), relative(q2), relative(q3), nearest(theta1 / grid.dtheta), {geometry(1.0), geometry(-1.0)}};
}

/// The configurations in which the frequency of wave 1 lies between two bounds.
std::vector<GqmConfiguration> interval_configurations(const SpectralGrid& grid, double from, double to, int ntheta,
                                                      const std::vector<QuadraturePoint>& legendre) {
  const double r = 0.5 * (from + to);
  const double scale = (to - from) / (r * power<5>(1.0 + r));
  std::vector<GqmConfiguration> configurations;
  for (const auto& [cosine, angle_weight] : angle_rule(r, ntheta)) {
    const double span = 2.0 * std::sqrt(1.0 + power<4>(r) + 2.0 * r * r * cosine) / power<2>(1.0 + r);
    for (const auto& [share, split_weight] : split_rule(span, legendre))
      configurations.push_back(
          configuration_at(grid, r, std::acos(cosine), (1.0 + r) * share, scale * angle_weight * split_weight));
  }
  return configurations;
}

double strength(const GqmConfiguration& configuration) {
  return std::max(configuration.geometries[0].strength, configuration.geometries[1].strength);
}

double strongest(const std::vector<GqmConfiguration>& configurations) {
  double largest = 0.0;
  for (const GqmConfiguration& configuration : configurations) largest = std::max(largest, strength(configuration));
  return largest;
}

}  // namespace

std::vector<QuadraturePoint> gauss_legendre(int count) {
  std::vector<QuadraturePoint> rule(std::max(count, 0));
  for (int index = 0; 2 * index < count; ++index) {
    double root = std::cos(pi * (index + 0.75) / (count + 0.5));
    double slope = 0.0;
    for (double correction = 1.0; std::abs(correction) > 3e-14; root -= correction) {
      double value = 1.0;
      double lower = 0.0;
      for (int degree = 1; degree <= count; ++degree) {
        const double next = ((2 * degree - 1) * root * value - (degree - 1) * lower) / degree;
        lower = value;
        value = next;
      }
      slope = count * (root * value - lower) / (root * root - 1.0);
      correction = value / slope;
    }
    const double weight = 2.0 / ((1.0 - root * root) * slope * slope);
    rule[index] = {-root, weight};
    rule[count - 1 - index] = {root, weight};
  }
  return rule;
}

std::vector<GqmConfiguration> prenl3(const QuadratureSettings& settings, const SpectralGrid& grid) {
  const std::vector<double> bounds = f1f1f1(settings.iq_om1);
  if (settings.ntheta < 1 || settings.nomega < 1)
    fail({.fr = "LA QUADRATURE DEMANDE AU MOINS UN ANGLE ET UNE FREQUENCE : {} ET {}",
          .en = "THE QUADRATURE NEEDS AT LEAST ONE ANGLE AND ONE FREQUENCY: {} AND {}"},
         settings.ntheta, settings.nomega);
  const std::vector<QuadraturePoint> legendre = gauss_legendre(settings.nomega);
  std::vector<std::vector<GqmConfiguration>> intervals;
  double strongest_of_all = 0.0;
  for (std::size_t k = 1; k < bounds.size(); ++k) {
    intervals.push_back(interval_configurations(grid, bounds[k - 1], bounds[k], settings.ntheta, legendre));
    strongest_of_all = std::max(strongest_of_all, strongest(intervals.back()));
  }

  std::vector<GqmConfiguration> kept;
  for (const std::vector<GqmConfiguration>& interval : intervals) {
    const double cut = std::min(settings.global_cut * strongest_of_all, settings.local_cut * strongest(interval));
    for (const GqmConfiguration& configuration : interval) {
      if (strength(configuration) > cut) kept.push_back(configuration);
    }
  }
  const double all = 2.0 * static_cast<double>(intervals.size()) * settings.ntheta * settings.nomega;
  say("PART DE CONFIGURATIONS ANNULEES : {} %", 100.0 * (1.0 - static_cast<double>(kept.size()) / all));
  return kept;
}

}  // namespace quirval::waves
