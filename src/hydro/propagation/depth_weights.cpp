/*
 * Bisects on the growth of a model step to find the new depth's weight at which waves on a current
 * stop growing. Queries are rounded to a grid and answered from two maps filled on demand, one of
 * single results and one of running maxima, so a repeated query costs only a lookup.
 */
#include "hydro/propagation/depth_weights.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace quirval::hydro {
namespace {

constexpr int modes = 90;           // wave numbers π j / 90 for j = 1 to 90
constexpr double tolerance = 1e-9;  // growth taken as none
constexpr double flow_grid = 0.05, wave_grid = 0.25;

}  // namespace

double step_growth(double depth_weight, double flow_courant, double wave_courant, double velocity_weight) {
  using Complex = std::complex<double>;
  // In units of Δx, H and g: the step is the wave Courant number, and the current the ratio of the two.
  const double dt = wave_courant, current = flow_courant / wave_courant;
  // A flow Courant number of 2.3 gives 2 whole cells and a share of 0.3, so the foot takes 0.7 of
  // the second point upstream and 0.3 of the third.
  const double cells = std::floor(flow_courant), share = flow_courant - cells;
  const double th = depth_weight, tu = velocity_weight;
  const Complex i(0.0, 1.0);
  double largest = 0.0;
  for (int j = 1; j <= modes; ++j) {
    const double k = std::numbers::pi * j / modes;
    // At k = π the nodal gradient vanishes but the Laplacian is 4, so only the latter sees a
    // surface alternating from point to point.
    const double gradient = std::sin(k), laplacian = 4.0 * std::sin(k / 2) * std::sin(k / 2);
    const Complex foot = std::exp(-i * k * cells) * ((1.0 - share) + share * std::exp(-i * k));
    const double implicit = 1.0 / dt + tu * th * dt * laplacian;
    // The columns of the step's matrix on (surface, velocity): from a unit surface, then from a unit velocity.
    Complex step[2][2];
    for (int column = 0; column < 2; ++column) {
      const double surface = column == 0 ? 1.0 : 0.0, velocity = 1.0 - surface;
      const Complex predicted = foot * velocity - dt * i * gradient * surface;
      const Complex increment =
          (-i * gradient * (tu * predicted + (1.0 - tu) * velocity) - current * i * gradient * surface) / implicit;
      step[0][column] = surface + increment;
      step[1][column] = predicted - dt * th * i * gradient * increment;
    }
    const Complex trace = step[0][0] + step[1][1], det = step[0][0] * step[1][1] - step[0][1] * step[1][0];
    // The root is complex because the discriminant may be; both eigenvalues are compared, as
    // either may have the larger modulus.
    const Complex root = std::sqrt(trace * trace - 4.0 * det);
    largest = std::max({largest, std::abs((trace + root) / 2.0), std::abs((trace - root) / 2.0)});
  }
  return largest;
}

double least_depth_weight(double flow_courant, double wave_courant, double velocity_weight) {
  const auto holds = [&](double weight) {
    return step_growth(weight, flow_courant, wave_courant, velocity_weight) <= 1.0 + tolerance;
  };
  if (holds(0.5)) return 0.5;
  if (!holds(1.0)) return 1.0;
  double low = 0.5, high = 1.0;
  // Low fails and high holds throughout; twelve halvings narrow the gap to 0.5 / 4096, about
  // 0.00012.
  for (int halving = 0; halving < 12; ++halving) {
    const double middle = 0.5 * (low + high);
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

double DepthWeights::needed(double flow_courant, double wave_courant) {
  // Courant numbers 0.12 and 0.6 give indices 3 and 2, that is 0.15 and 0.5.
  const int flow = static_cast<int>(std::ceil(flow_courant / flow_grid));
  const int wave = std::max(1, static_cast<int>(std::floor(wave_courant / wave_grid)));
  const auto [known, fresh] = envelope_.try_emplace({flow, wave}, 0.5);
  if (!fresh) return known->second;
  for (int c = 1; c <= flow; ++c) {
    const auto [least, first] = least_.try_emplace({c, wave}, 0.0);
    if (first) least->second = least_depth_weight(flow_grid * c, wave_grid * wave, velocity_weight_);
    known->second = std::max(known->second, least->second);
  }
  return known->second;
}

}  // namespace quirval::hydro
