// Torrents by finite elements: a uniform one that must stay as it enters, and the oblique jump that a wall turned
// into it raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double g = 9.81, speed = 8.57, depth = 1.0;  // Froude number 2.74
constexpr double disturbance = 1e-4;                   ///< m, a ripple on the start that the torrent must carry away
const std::string defaults;

struct Treatment {
  std::string label;
  std::string steering;
  double time_step = 0.02;
  double width = 20;     ///< m
  double duration = 30;  ///< s, of the uniform torrent
};

void PrintTo(const Treatment& row, std::ostream* os) { *os << row.label; }

/// A channel 40 m long and `row.width` wide of irregular 0.4 m cells, flat and without friction, whose inlet x = 0
/// holds the depth and the velocity of the torrent, with a free outlet at x = 40. `floor` lifts the south wall.
Results torrent(const Treatment& row, double duration, const std::function<double(double)>& floor, double ripple) {
  const double width = row.width;
  Triangulation mesh = triangulate({.nx = 100,
                                    .ny = static_cast<int>(std::lround(width / 0.4)),
                                    .dx = 0.4,
                                    .dy = 0.4,
                                    .jitter = 0.2,
                                    .random_diagonals = true});
  for (std::size_t p = 0; p < mesh.x.size(); ++p)
    mesh.y[p] = floor(mesh.x[p]) + mesh.y[p] * (width - floor(mesh.x[p])) / width;
  const FlowCase channel(
      std::move(mesh), [](double, double) { return 0.0; },
      [](double x, double) {
        return x == 0 ? BoundaryCodes{5, 6, 6, 5} : x == 40 ? BoundaryCodes{4, 4, 4, 4} : wall_codes;
      });
  // Without a ripple a step whose increment starts at zero may leave the depth as it is, whatever the scheme.
  channel.write_fields("Q2DPRE", {{"VELOCITY U      M/S", [](double, double) { return speed; }},
                                  {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                                  {"WATER DEPTH     M",
                                   [&](double x, double y) {
                                     const bool inside = x > 0 && x < 40 && y > floor(x) && y < width;
                                     return depth + (inside ? ripple * std::sin(7.3 * x + 3.1 * y * y) : 0.0);
                                   }},
                                  {"BOTTOM          M", [](double, double) { return 0.0; }}});
  const int steps = static_cast<int>(std::lround(duration / row.time_step));
  const Outcome outcome = channel.run(compose(
      "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLAW OF BOTTOM FRICTION = 0\n"
      "PRESCRIBED ELEVATIONS = 1.;1.\nPRESCRIBED VELOCITIES = {};{}\nTIME STEP = {F8.4}\nNUMBER OF TIME STEPS = {}\n"
      "GRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n{}",
      speed, speed, row.time_step, steps, std::max(1, steps / 30), row.steering));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return read_results();
}

/// The largest departure of the depth from the uniform one over the row's duration.
double largest_departure(const Treatment& row) {
  const Results results = torrent(
      row, row.duration, [](double) { return 0.0; }, disturbance);
  double departure = 0;
  for (std::size_t step = 1; step < results.steps.size(); ++step)
    for (const double h : results.steps[step].at("WATER DEPTH")) departure = std::max(departure, std::abs(h - depth));
  return departure;
}

/// The angle of the oblique jump that a wall turned by `turn` raises in a torrent of Froude number `froude`, from
/// tan θ = tan β (√(1 + 8 F² sin² β) − 3) / (2 tan² β + √(1 + 8 F² sin² β) − 1), its weak branch.
double jump_angle(double froude, double turn) {
  const auto gap = [&](double beta) {
    const double root = std::sqrt(1 + 8 * std::pow(froude * std::sin(beta), 2));
    return std::tan(beta) * (root - 3) / (2 * std::pow(std::tan(beta), 2) + root - 1) - std::tan(turn);
  };
  double low = std::asin(1 / froude), high = pi / 3;
  for (int k = 0; k < 60; ++k) (gap(0.5 * (low + high)) < 0 ? low : high) = 0.5 * (low + high);
  return 0.5 * (low + high);
}

/// The angle of the jump that the run leaves, from the wall's corner at (10, 0): at each station across the channel
/// the first point above the wall whose depth is below halfway up the jump, fitted by a line through the corner.
double measured_jump_angle(const Treatment& row, double turn) {
  const auto floor = [turn](double x) { return x > 10 ? std::tan(turn) * (x - 10) : 0.0; };
  const Results results = torrent(row, 15, floor, 0.0);
  const std::vector<double>& h = results.last("WATER DEPTH");
  const double halfway =
      0.5 * (depth + depth * 0.5 *
                         (std::sqrt(1 + 8 * std::pow(speed / std::sqrt(g * depth) *
                                                         std::sin(jump_angle(speed / std::sqrt(g * depth), turn)),
                                                     2)) -
                          1));
  double along = 0, across = 0;
  for (double station = 16; station <= 34; station += 2) {
    double front = 20;
    for (std::size_t p = 0; p < h.size(); ++p)
      if (std::abs(results.x[p] - station) < 0.25 && h[p] < halfway && results.y[p] > floor(results.x[p]) + 0.5)
        front = std::min(front, results.y[p]);
    along += (station - 10) * (station - 10);
    across += (station - 10) * front;
  }
  return std::atan(across / along);
}

class UniformTorrent : public testing::TestWithParam<Treatment> {};
class ObliqueJump : public testing::TestWithParam<Treatment> {};

TEST_P(UniformTorrent, StaysAsItEnters) { EXPECT_LT(largest_departure(GetParam()), 1e-3); }

TEST_P(ObliqueJump, StandsAtItsAngle) {
  const double turn = 8.95 * pi / 180;
  const double expected = jump_angle(speed / std::sqrt(g * depth), turn);
  EXPECT_NEAR(expected * 180 / pi, 30.02, 0.01);
  EXPECT_NEAR(measured_jump_angle(GetParam(), turn) * 180 / pi, expected * 180 / pi, 1.0);
}

const std::string coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
// The continuity equation carries the depth of the start of the step, explicitly and centred. Under the wave equation,
// by default, it is upwound along the streamlines by half an element; by half the path of a step it holds too. The
// coupled system's momentum holds the torrent without it, but not once its mass is lumped.
const std::string half_path_depth = "SUPG OPTION = 2;2\n";
const std::string coupled_lumped_upwound = coupled + "MASS-LUMPING ON VELOCITY = 1.\nSUPG OPTION = 2;1\n";

INSTANTIATE_TEST_SUITE_P(Treatments, UniformTorrent,
                         testing::Values(Treatment{"coupled_002", coupled, 0.02},
                                         Treatment{"coupled_001", coupled, 0.01},
                                         Treatment{"coupled_lumped_upwound_depth_002", coupled_lumped_upwound, 0.02},
                                         Treatment{"defaults_002", defaults, 0.02},
                                         Treatment{"defaults_001", defaults, 0.01},
                                         Treatment{"centred_001", "SUPG OPTION = 2;0\n", 0.01},
                                         Treatment{"smoothed_002", "TREATMENT OF NEGATIVE DEPTHS = 1\n", 0.02},
                                         Treatment{"half_path_002", half_path_depth, 0.02},
                                         Treatment{"half_path_001", half_path_depth, 0.01},
                                         Treatment{"narrow_defaults_002", defaults, 0.02, 4, 5},
                                         Treatment{"narrow_half_path_002", half_path_depth, 0.02, 4, 5}),
                         [](const testing::TestParamInfo<Treatment>& row) { return row.param.label; });

INSTANTIATE_TEST_SUITE_P(Treatments, ObliqueJump,
                         testing::Values(Treatment{"coupled_002", coupled, 0.02},
                                         Treatment{"defaults_002", defaults, 0.02},
                                         Treatment{"half_path_002", half_path_depth, 0.02}),
                         [](const testing::TestParamInfo<Treatment>& row) { return row.param.label; });

}  // namespace
}  // namespace quirval::test
