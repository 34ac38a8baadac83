/*
 * Tabulates the ratio of suspended load to bedload once, in the constructor, by numerical
 * integration, so that each later lookup costs only two searches and an interpolation. The two
 * grids fix the rows and columns of the table, and both the construction and the lookup depend on
 * their order.
 */
#include "sediment/bedload/formulas/bijker_table.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "frame/stop.h"

namespace quirval::sediment {
namespace {

constexpr std::array<double, BijkerTable::rouse_count> rouse_grid = {0.0, 0.1, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2,
                                                                     1.5, 2.0, 2.5, 3.0, 4.0, 7.0, 15.0};
// Decreasing, unlike the Rouse grid, which is why its lookup passes std::greater.
constexpr std::array<double, BijkerTable::roughness_count> roughness_grid = {
    1.0,   0.75,   0.6,    0.5,   0.4,   0.3,   0.2,  0.16,  0.12,  0.1,   0.09,  0.08,  0.07,  0.06,
    0.05,  0.04,   0.03,   0.02,  0.016, 0.012, 0.01, 0.009, 0.008, 0.007, 0.006, 0.005, 0.004, 0.003,
    0.002, 0.0016, 0.0012, 0.001, 9e-4,  8e-4,  7e-4, 6e-4,  5e-4,  4e-4,  3e-4,  1e-4,  5e-5,  1e-5};

using ByRouseNumber = std::array<double, BijkerTable::rouse_count>;

/// F = 1.83 · 0.216 / B ∫ (B (1 − y) / (y (1 − B)))^A ln(33 y / B) dy, from B to 1. With y = B^(s²) the integrand is
/// smooth enough for Gauss's rule of three points on equal panels of s.
ByRouseNumber load_ratios(double roughness) {
  constexpr int panels = 400;
  const double offset = std::sqrt(0.15), log_roughness = std::log(roughness);
  const std::array<double, 3> nodes = {0.5 - offset, 0.5, 0.5 + offset}, weights = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  ByRouseNumber ratios{};
  for (int panel = 0; panel < panels; ++panel)
    for (int k = 0; k < 3; ++k) {
      // As s goes from 0 to 1, y falls from 1 to B. The nodes lie inside the panels, so y = 1,
      // where the logarithm of the profile diverges, is never evaluated.
      const double s = (panel + nodes[k]) / panels, y = std::exp(log_roughness * s * s);
      // Both the minus sign and the logarithm of B are negative factors, so dy is positive and the
      // sum runs from B up to 1.
      const double dy = -2.0 * s * log_roughness * y * weights[k] / panels;
      const double carried = 1.83 * 0.216 / roughness * std::log(33.0 * y / roughness) * dy;
      const double log_profile = std::log(roughness * (1.0 - y) / (y * (1.0 - roughness)));
      for (std::size_t a = 0; a < ratios.size(); ++a) ratios[a] += carried * std::exp(rouse_grid[a] * log_profile);
    }
  return ratios;
}

// Needs a positive value because of the logarithm. For 0.0123456 the unit is 1e-5 and the result
// 0.01235.
double to_four_digits(double value) {
  const double unit = std::pow(10.0, std::floor(std::log10(value)) - 3.0);
  return std::round(value / unit) * unit;
}

/// The interval of a grid that holds a value, and how far into it the value lies.
struct Bracket {
  int first = 0;
  double share = 0.0;
};

template <class Grid, class Order>
Bracket bracket(const Grid& grid, double value, Order order) {
  // Leaving both ends out of the search ensures that first + 1 exists. A Rouse number of 0.5 falls
  // between 0.4 and 0.6, which gives first = 3 and a share of 0.5.
  const int first =
      static_cast<int>(std::lower_bound(grid.begin() + 1, grid.end() - 1, value, order) - grid.begin()) - 1;
  return {.first = first, .share = (value - grid[first]) / (grid[first + 1] - grid[first])};
}

}  // namespace

BijkerTable::BijkerTable() {
  // Column 0, where B = 1, keeps its zeros: the integrand would divide by 1 − B.
  for (int b = 1; b < roughness_count; ++b) {
    const ByRouseNumber ratios = load_ratios(roughness_grid[b]);
    for (int a = 0; a < rouse_count; ++a) values_[a][b] = to_four_digits(ratios[a]);
  }
}

double BijkerTable::tbijfr(double rouse, double relative_roughness, int point) const {
  if (rouse > rouse_grid.back() || relative_roughness >= 1.0) return 0.0;
  if (rouse < 0.0)
    fail(
        "\nTBIJFR : A EST INFERIEUR A {G10.4} LIMITE DE LA ZONE TABULEE\n  A     = {}\n  NOEUD = {I5}\n"
        "  VERIFIER LA PERTINENCE DE LA FORMULE DE BIJKER DANS VOTRE CAS\n",
        rouse_grid.front(), rouse, point + 1);
  const Bracket a = bracket(rouse_grid, rouse, std::less());
  // Roughness below the last grid value is raised to it, so the table is not extrapolated.
  const Bracket b = bracket(roughness_grid, std::max(relative_roughness, roughness_grid.back()), std::greater());
  const auto on_row = [&](int row) { return std::lerp(values_[row][b.first], values_[row][b.first + 1], b.share); };
  return std::lerp(on_row(a.first), on_row(a.first + 1), a.share);
}

}  // namespace quirval::sediment
