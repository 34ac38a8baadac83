// What the cases of waves onto a beach share: linear waves over a depth, the JONSWAP shape, and the waves' own files.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {

inline constexpr double gravity = 9.81, pi = std::numbers::pi;

/// k of linear waves of frequency `f` (Hz) over the depth `h`.
inline double wave_number(double f, double h) {
  const double omega = 2.0 * pi * f;
  double k = omega * omega / gravity;
  for (int i = 0; i < 200; ++i) k = 0.5 * (k + omega * omega / (gravity * std::tanh(k * h)));
  return k;
}

inline double group_velocity(double f, double h) {
  const double k = wave_number(f, h), kh = k * h;
  return 0.5 * (1.0 + 2.0 * kh / std::sinh(2.0 * kh)) * 2.0 * pi * f / k;
}

/// JONSWAP of γ 3.3 peaking at `fp`, without its constant.
inline double jonswap(double f, double fp) {
  const double sigma = f < fp ? 0.07 : 0.09;
  return std::pow(f, -5) * std::exp(-1.25 * std::pow(fp / f, 4)) *
         std::pow(3.3, std::exp(-0.5 * std::pow((f - fp) / (sigma * fp), 2)));
}

/// The waves' mesh and boundary file for the flow's mesh: they enter where `enter(x, y)` holds, and the other sides
/// let them out.
inline void lay_waves(const FlowCase& flow, const std::function<bool(double x, double y)>& enter) {
  std::filesystem::copy("Q2DGEO", "ODKGEO");
  std::string lines;
  const Triangulation& points = flow.triangulation();
  for (int number = 0; const int point : boundary_points(points))
    lines +=
        compose("{} 4 4 0 0 0 0 4 0 0 0 {} {}\n", enter(points.x[point], points.y[point]) ? 5 : 4, point + 1, ++number);
  write_file("ODKCLI", lines);
}

inline bool along_x0(double x, double) { return x == 0.0; }

/// A rectangle from the origin in square cells, as a mesher leaves them: inner points moved by up to a fifth of a cell,
/// diagonals at random.
inline Triangulation irregular_cells(double length, double width, double cell) {
  return triangulate({.nx = static_cast<int>(std::lround(length / cell)),
                      .ny = static_cast<int>(std::lround(width / cell)),
                      .dx = cell,
                      .dy = cell,
                      .jitter = 0.2,
                      .random_diagonals = true});
}

/// The mean of a field of the last record over the points where `near(x, y)` holds.
inline double mean_where(const Results& results, const std::string& name,
                         const std::function<bool(double x, double y)>& near) {
  const std::vector<double>& field = results.last(name);
  double sum = 0.0;
  int count = 0;
  for (std::size_t k = 0; k < field.size(); ++k)
    if (near(results.x[k], results.y[k])) {
      sum += field[k];
      ++count;
    }
  return sum / count;
}

}  // namespace quirval::test
