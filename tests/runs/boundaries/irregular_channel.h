// A channel of 20 m cells, 100 m wide, as users mesh one, and what its sides hold.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {

/// `cells` cells of 20 m along and 5 across: inner points moved by up to a fifth of a cell, each cell cut along a
/// diagonal drawn at random, the numbering shuffled.
inline Triangulation irregular_channel(int cells) {
  return triangulate(
      {.nx = cells, .ny = 5, .dx = 20, .dy = 20, .jitter = 0.2, .shuffle = true, .random_diagonals = true});
}

/// A reach `length` by `width` in square cells of side `cell`, made as `irregular_channel` makes its cells.
inline Triangulation irregular_reach(double length, double width, double cell) {
  return triangulate({.nx = static_cast<int>(std::lround(length / cell)),
                      .ny = static_cast<int>(std::lround(width / cell)),
                      .dx = cell,
                      .dy = cell,
                      .jitter = 0.2,
                      .shuffle = true,
                      .random_diagonals = true});
}

/// A basin 3 km by 1 km in cells of side `cell`, made as `irregular_channel` makes its cells, whose west side beyond
/// y = 300 and y = 600 turns east by `turn` degrees: the points there move east, less and less towards the east side.
inline Triangulation turned_mouth_basin(double cell, double turn) {
  Triangulation mesh = irregular_reach(3000, 1000, cell);
  const double slope = std::tan(turn * std::numbers::pi / 180);
  for (std::size_t p = 0; p < mesh.x.size(); ++p) {
    const double y = mesh.y[p], beyond = y < 300 ? 300 - y : y > 600 ? y - 600 : 0;
    mesh.x[p] += slope * beyond * (1 - mesh.x[p] / 3000);
  }
  return mesh;
}

/// Writes, as the computation to continue, a flow of `depth` running along x at `velocity` over `bottom`.
inline void write_uniform_start(const FlowCase& channel, double velocity, double depth, const Field& bottom) {
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [=](double, double) { return velocity; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M", [=](double, double) { return depth; }},
                                  {"BOTTOM          M", bottom}});
}

/// A flood of 4 m in 3 hours over a basin 6 m deep, through its level boundary: writes the series of the level and
/// gives the keywords of the run, all but its time step, its output and its schemes. A shorter `duration` runs only
/// the flood's first part, s.
inline std::string basin_flood_keywords(double duration = 10800) {
  constexpr double period = 21600, amplitude = 2;
  std::string series = "T SL(1)\ns m\n";
  for (int j = 0; j <= 100; ++j)
    series += compose("{} {}\n", j * period / 100, -amplitude * std::cos(2 * std::numbers::pi * j / 100));
  write_file("Q2DIMP", series);
  return compose(
      "DURATION = {}\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\nPRESCRIBED ELEVATIONS = 0.\n"
      "LIQUID BOUNDARIES FILE = 'Q2DIMP'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 35.\n"
      "VELOCITY DIFFUSIVITY = 1.\nSOLVER ACCURACY = 1.E-10\n",
      duration, -amplitude);
}

/// The points of the side x = `side`, from south to north.
inline std::vector<int> points_at_x(const Results& results, double side) {
  std::vector<int> points;
  for (int point = 0; point < std::ssize(results.x); ++point)
    if (std::abs(results.x[point] - side) < 1e-9) points.push_back(point);
  std::ranges::sort(points, {}, [&](int point) { return results.y[point]; });
  return points;
}

/// Over every written step, the largest gap between a value of `name` along the side and the mean of its two
/// neighbours there, and the largest size of the value there.
inline std::pair<double, double> gap_along(const Results& results, const std::vector<int>& side,
                                           const std::string& name) {
  double gap = 0, size = 0;
  for (const auto& step : results.steps) {
    const std::vector<double>& values = step.at(name);
    for (std::size_t k = 0; k < side.size(); ++k) {
      size = std::max(size, std::abs(values[side[k]]));
      if (k > 0 && k + 1 < side.size())
        gap = std::max(gap, std::abs(values[side[k]] - 0.5 * (values[side[k - 1]] + values[side[k + 1]])));
    }
  }
  return {gap, size};
}

/// The two fluxes of the last water balance of the listing, m³/s: what enters through the inlet, and what leaves
/// through the outlet.
inline std::pair<double, double> last_fluxes(const Outcome& outcome) {
  std::vector<double> fluxes;
  for (std::size_t place = outcome.listing.find("FLUX BOUNDARY"); place != std::string::npos;
       place = outcome.listing.find("FLUX BOUNDARY", place + 1))
    fluxes.push_back(std::stod(outcome.listing.substr(outcome.listing.find(':', place) + 1, 40)));
  if (fluxes.size() < 2) return {};
  const double a = fluxes[fluxes.size() - 2], b = fluxes.back();
  return {std::max(a, b), -std::min(a, b)};
}

/// The largest difference between two fields of one mesh.
inline double largest_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double apart = 0;
  for (std::size_t point = 0; point < a.size(); ++point) apart = std::max(apart, std::abs(a[point] - b[point]));
  return apart;
}

}  // namespace quirval::test
