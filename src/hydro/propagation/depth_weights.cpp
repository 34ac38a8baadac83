#include "hydro/propagation/depth_weights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace quirval::hydro {
namespace {

using Complex = std::complex<double>;
constexpr int modes = 90;           // wave numbers π j / 90 for j = 1 to 90
constexpr double tolerance = 1e-9;  // growth taken as none
constexpr double flow_grid = 0.05, wave_grid = 0.25;

/// What a mode's step takes of its wave number, alike in every step.
struct Mode {
  double gradient, laplacian;
};

const std::array<Mode, modes + 1>& mode_table() {
  static const std::array<Mode, modes + 1> table = [] {
    std::array<Mode, modes + 1> t{};
    for (int j = 1; j <= modes; ++j) {
      const double k = std::numbers::pi * j / modes;
      t[j] = {std::sin(k), 4.0 * std::sin(k / 2) * std::sin(k / 2)};
    }
    return t;
  }();
  return table;
}

/// exp(−i π m / 90) for m from 0 to 179: a mode's shift by whole cells, since k times a whole number of cells is a
/// multiple of π / 90.
const std::array<Complex, 2 * modes>& shift_table() {
  static const std::array<Complex, 2 * modes> table = [] {
    std::array<Complex, 2 * modes> t{};
    for (int m = 0; m < 2 * modes; ++m) t[m] = std::polar(1.0, -std::numbers::pi * m / modes);
    return t;
  }();
  return table;
}

/// The principal square root, without the library's care for overflow, which the moderate entries of a step do not
/// need and which costs most of the model's time.
Complex principal_root(Complex z) {
  const double x = z.real(), y = z.imag(), modulus = std::sqrt(x * x + y * y);
  if (modulus == 0.0) return {};
  const double big = std::sqrt(0.5 * (modulus + std::abs(x))), small = 0.5 * y / big;
  return x >= 0.0 ? Complex(big, small) : Complex(std::abs(small), std::copysign(big, y));
}

}  // namespace

double upwind_reach(SupgOption upwinding, double flow_courant) {
  switch (upwinding) {
    case SupgOption::classical: return 1.0 / 3.0;
    case SupgOption::modified: return 0.5 * flow_courant;
    default: return 0.0;
  }
}

/// The coupled system's step for one mode, on (surface, velocity): the continuity equation
/// (h₁ − h₀) / Δt + H G (θu u₁ + (1 − θu) u₀) + U (G + r L) h₀ = 0 and the momentum equation
/// (u₁ − u₀ at the foot) / Δt + g G (θh h₁ + (1 − θh) h₀) = 0, G = i sin k the nodal gradient,
/// L = 4 sin²(k/2) the symbol of −∂² on the row, r the upwinding's reach in cells.
double coupled_growth(int j, Complex foot, double dt, double current, double upwind_cells, double th, double tu) {
  const Complex gradient(0.0, mode_table()[j].gradient);
  const double laplacian = mode_table()[j].laplacian;
  // The implicit side A and the explicit side B of A x₁ = B x₀.
  const Complex a00 = 1.0 / dt, a01 = tu * gradient, a10 = th * gradient, a11 = 1.0 / dt;
  const Complex b00 = 1.0 / dt - current * (gradient + upwind_cells * laplacian), b01 = -(1.0 - tu) * gradient,
                b10 = -(1.0 - th) * gradient, b11 = foot / dt;
  const Complex det_a = a00 * a11 - a01 * a10;
  const Complex m00 = (a11 * b00 - a01 * b10) / det_a, m01 = (a11 * b01 - a01 * b11) / det_a;
  const Complex m10 = (a00 * b10 - a10 * b00) / det_a, m11 = (a00 * b11 - a10 * b01) / det_a;
  const Complex trace = m00 + m11, det = m00 * m11 - m01 * m10;
  const Complex root = principal_root(trace * trace - 4.0 * det);
  return std::max(std::norm((trace + root) / 2.0), std::norm((trace - root) / 2.0));
}

double step_growth(double depth_weight, double flow_courant, double wave_courant, double velocity_weight,
                   double upwind_cells, StepSystem system) {
  // In units of Δx, H and g: the step is the wave Courant number, and the current the ratio of the two.
  const double dt = wave_courant, current = flow_courant / wave_courant;
  const double cells = std::floor(flow_courant), share = flow_courant - cells;
  const long whole = static_cast<long>(cells) % (2 * modes);
  const double th = depth_weight, tu = velocity_weight;
  const Complex i(0.0, 1.0);
  const auto& table = mode_table();
  const auto& shift = shift_table();
  double largest = 0.0;  // of the squared moduli
  for (int j = 1; j <= modes; ++j) {
    const auto [gradient, laplacian] = table[j];
    const Complex foot = shift[(j * whole) % (2 * modes)] * ((1.0 - share) + share * shift[j]);
    if (system == StepSystem::coupled) {
      largest = std::max(largest, coupled_growth(j, foot, dt, current, upwind_cells, th, tu));
      continue;
    }
    const double implicit = 1.0 / dt + tu * th * dt * laplacian;
    // The test functions reach upstream: the transport's centred gradient and a streamline diffusion.
    const Complex transport = current * (i * gradient + upwind_cells * laplacian);
    // The columns of the step's matrix on (surface, velocity): from a unit surface, then from a unit velocity.
    Complex step[2][2];
    for (int column = 0; column < 2; ++column) {
      const double surface = column == 0 ? 1.0 : 0.0, velocity = 1.0 - surface;
      const Complex predicted = foot * velocity - dt * i * gradient * surface;
      const Complex increment =
          (-i * gradient * (tu * predicted + (1.0 - tu) * velocity) - transport * surface) / implicit;
      step[0][column] = surface + increment;
      step[1][column] = predicted - dt * th * i * gradient * increment;
    }
    const Complex trace = step[0][0] + step[1][1], det = step[0][0] * step[1][1] - step[0][1] * step[1][0];
    const Complex root = principal_root(trace * trace - 4.0 * det);
    largest = std::max({largest, std::norm((trace + root) / 2.0), std::norm((trace - root) / 2.0)});
  }
  return std::sqrt(largest);
}

double least_depth_weight(double flow_courant, double wave_courant, double velocity_weight, double upwind_cells,
                          StepSystem system) {
  const auto holds = [&](double weight) {
    return step_growth(weight, flow_courant, wave_courant, velocity_weight, upwind_cells, system) <= 1.0 + tolerance;
  };
  if (holds(0.5)) return 0.5;
  if (!holds(1.0)) return 1.0;
  double low = 0.5, high = 1.0;
  for (int halving = 0; halving < 12; ++halving) {
    const double middle = 0.5 * (low + high);
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

double DepthWeights::needed(double flow_courant, double wave_courant) {
  // Between the nodes of the grid the weight is interpolated, so that it follows a current or a depth that changes a
  // little by a little: rounded to a node, a point on the edge of a bin took the next node's weight or not as the last
  // digits of a solve fell. The nodes are taken one bin to the safe side: from a flow Courant number in bin c the
  // envelopes up to c + 1 and c + 2, each at least what every current up to the point's own needs; from a wave
  // Courant number in bin j the nodes j − 1 and j, each at least what the point's own waves need.
  const double flow = std::max(flow_courant, 0.0) / flow_grid, wave = wave_courant / wave_grid;
  const int c = static_cast<int>(std::floor(flow)), j = std::max(1, static_cast<int>(std::floor(wave)));
  const double along = flow - c, across = j > 1 ? wave - j : 1.0;
  const auto at = [&](int wave_node) {
    return (1.0 - along) * envelope(wave_node, c + 1) + along * envelope(wave_node, c + 2);
  };
  return j > 1 ? (1.0 - across) * at(j - 1) + across * at(j) : at(1);
}

double DepthWeights::envelope(int wave, int flow) {
  // The envelope over the flow Courant numbers up to each, grown from the slowest: a faster current raises it only
  // where the weight so far lets a mode grow, and only there is the least weight sought.
  std::vector<double>& envelope = envelopes_[wave];
  if (envelope.empty()) envelope.push_back(floor_);  // still water
  const double wave_at = wave_grid * wave;
  for (int c = static_cast<int>(envelope.size()); c <= flow; ++c) {
    const double known = envelope.back(), flow_at = flow_grid * c, upwind = upwind_reach(upwinding_, flow_at);
    if (known >= 1.0 || step_growth(known, flow_at, wave_at, velocity_weight_, upwind, system_) <= 1.0 + tolerance)
      envelope.push_back(known);
    else
      envelope.push_back(std::max(known, least_depth_weight(flow_at, wave_at, velocity_weight_, upwind, system_)));
  }
  return envelope[flow];
}

}  // namespace quirval::hydro
