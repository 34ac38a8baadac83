// The weak form of the characteristics with its default projection: a dye at rest in a closed basin, the same dye
// turning with the water, and examples/river.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/project_paths.h"

namespace quirval::test {
namespace {

using std::numbers::pi;

/// A closed basin 1000 m square in cells of 25 m over a bed that swells in the middle, with a dye of 1 g/L at its
/// peak at (500, 250) whose standard deviation is 80 m.
constexpr double side = 1000, spread = 80, centre_x = 500, centre_y = 250;
/// The turning water: stream function ψ = A sin(πx/L) sin(πy/L), u = ∂ψ/∂y, v = −∂ψ/∂x, 0.2 m/s at its fastest.
constexpr double strength = 0.2 * side / pi;

double bottom(double x, double y) { return -5 + 1.5 * std::cos(pi * x / side) * std::cos(pi * y / side); }
double dye(double x, double y) {
  return std::exp(-(std::pow(x - centre_x, 2) + std::pow(y - centre_y, 2)) / (2 * spread * spread));
}
double turning_u(double x, double y) {
  return strength * pi / side * std::sin(pi * x / side) * std::cos(pi * y / side);
}
double turning_v(double x, double y) {
  return -strength * pi / side * std::cos(pi * x / side) * std::sin(pi * y / side);
}
double zero(double, double) { return 0.0; }

FlowCase basin() {
  return {
      triangulate({.nx = 40, .ny = 40, .dx = 25, .dy = 25, .jitter = 0.25, .shuffle = true, .random_diagonals = true}),
      bottom};
}

void start(const FlowCase& flow, const Field& u, const Field& v) {
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", u},
                               {"VELOCITY V      M/S", v},
                               {"WATER DEPTH     M", [](double x, double y) { return -bottom(x, y); }},
                               {"BOTTOM          M", bottom},
                               {"DYE             G/L", dye}});
}

/// An hour of steps of `dt`, by the weak characteristics with their default projection.
Results run_hour(const FlowCase& flow, double dt, const std::string& more = {}) {
  const Outcome outcome = flow.run(
      compose("TIME STEP = {F8.3}\nDURATION = 3600.\nGRAPHIC PERIOD = {}\nLISTING PERIOD = 100000\n"
              "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\nLAW OF BOTTOM FRICTION = 3\n"
              "FRICTION COEFFICIENT = 40.\nNUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\n"
              "TYPE OF ADVECTION = 1;5;1;1\nCHARACTERISTICS OPTION = 2\nGRAPHIC VARIABLES = 'U,V,H,T1'\n{}",
              dt, std::lround(3600 / dt), more));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  return read_results();
}

// Lumped, the projection of a field at rest is the field smoothed by its mass matrix: each step took the dye's peak
// further down, to 0.12 g/L in an hour of 10 s steps and 0.36 in 60 s steps. The projection by the full mass matrix
// returns any field at rest as it is.
class WeakCharacteristicsAtRest : public testing::TestWithParam<double> {};

TEST_P(WeakCharacteristicsAtRest, KeepTheDyesPeak) {
  const FlowCase flow = basin();
  start(flow, zero, zero);
  const Results results = run_hour(flow, GetParam());
  ASSERT_EQ(results.times.back(), 3600.0);
  const double start = *std::ranges::max_element(results.steps.front().at("DYE"));
  EXPECT_GT(start, 0.99);
  EXPECT_NEAR(*std::ranges::max_element(results.last("DYE")), start, 0.02 * start);
  EXPECT_GE(*std::ranges::min_element(results.last("DYE")), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Steps, WeakCharacteristicsAtRest, testing::Values(10.0, 60.0),
                         [](const auto& row) { return compose("Step{}s", std::lround(row.param)); });

/// Where the water at (x, y) was `time` earlier, by fourth-order Runge-Kutta in steps of 1 s.
std::pair<double, double> traced_back(double x, double y, double time) {
  const auto count = std::lround(std::ceil(time));
  const double h = -time / static_cast<double>(count);
  for (long k = 0; k < count; ++k) {
    const double u1 = turning_u(x, y), v1 = turning_v(x, y);
    const double u2 = turning_u(x + h / 2 * u1, y + h / 2 * v1), v2 = turning_v(x + h / 2 * u1, y + h / 2 * v1);
    const double u3 = turning_u(x + h / 2 * u2, y + h / 2 * v2), v3 = turning_v(x + h / 2 * u2, y + h / 2 * v2);
    const double u4 = turning_u(x + h * u3, y + h * v3), v4 = turning_v(x + h * u3, y + h * v3);
    x += h / 6 * (u1 + 2 * u2 + 2 * u3 + u4);
    y += h / 6 * (v1 + 2 * v2 + 2 * v3 + v4);
  }
  return {x, y};
}

// The velocity is held (no propagation, no advection of momentum) and the dye follows its streamlines; after an hour
// its peak has gone a quarter of the way round. The error, ‖T − T exact‖ / ‖T exact‖ over the mesh, was 0.59, 0.73
// and 0.88 at 60, 30 and 10 s steps with the lumped projection; the strong form's is 0.46 to 0.47 from 10 s down.
TEST(WeakCharacteristicsTurning, ConvergeAsTheStepShrinksAndStayWithinTheDyesRange) {
  std::vector<double> errors;
  for (const double dt : {10.0, 3.0, 1.0}) {
    SCOPED_TRACE(compose("steps of {} s", dt));
    const FlowCase flow = basin();
    start(flow, turning_u, turning_v);
    const Results results = run_hour(flow, dt, "PROPAGATION = NO\nADVECTION OF VELOCITY = NO\n");
    ASSERT_EQ(results.times.back(), 3600.0);
    const std::vector<double>& computed = results.last("DYE");
    std::vector<double> squared_error, squared_exact;
    for (std::size_t i = 0; i < computed.size(); ++i) {
      const auto [x, y] = traced_back(results.x[i], results.y[i], 3600);
      squared_error.push_back(std::pow(computed[i] - dye(x, y), 2));
      squared_exact.push_back(std::pow(dye(x, y), 2));
    }
    errors.push_back(std::sqrt(flow.integral(squared_error) / flow.integral(squared_exact)));
    EXPECT_GE(*std::ranges::min_element(computed), 0.0);
    EXPECT_LE(*std::ranges::max_element(computed), 1.0);
  }
  EXPECT_LT(errors[0], 0.1);
  EXPECT_LT(errors[1], errors[0]);
  EXPECT_LT(errors[2], errors[1]);
}

/// The plain mean of the free surface over the points upstream of x = 100 m, dry ones included, and the volume.
std::pair<double, double> upstream_level_and_volume(double dt, const std::string& more) {
  const ScratchDirectory scratch;
  const Outcome outcome =
      run_example("river", compose("TIME STEP = {F5.1}\nGRAPHIC PERIOD = {}\n{}", dt, std::lround(1800 / dt), more));
  if (!outcome.correct()) throw std::runtime_error(outcome.tail());
  const Results results = read_results();
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < results.x.size(); ++i)
    if (results.x[i] < 100) {
      sum += results.last("FREE SURFACE")[i];
      ++count;
    }
  return {sum / count, outcome.value_after("FINAL VOLUME                :")};
}

// Lumped, the river's level upstream stood 0.12 m above the strong form's at 3 s steps and 0.36 m at 1 s, with 4.3 %
// and 13.3 % more water. Each form's level hardly moves with the step; they part with the cells (see below).
TEST(WeakCharacteristicsInTheRiver, HoldTheStrongFormsVolumeAndTheSameLevelAtAnyStep) {
  std::vector<double> weak_levels;
  for (const double dt : {3.0, 1.0}) {
    SCOPED_TRACE(compose("steps of {} s", dt));
    const auto [strong_level, strong_volume] = upstream_level_and_volume(dt, "");
    const auto [weak_level, weak_volume] = upstream_level_and_volume(dt, "CHARACTERISTICS OPTION = 2\n");
    EXPECT_NEAR(weak_volume, strong_volume, 0.01 * strong_volume);
    weak_levels.push_back(weak_level);
  }
  EXPECT_NEAR(weak_levels[1], weak_levels[0], 0.002);
}

/// examples/river on cells `fineness` times smaller each way, the same bed, banks and boundaries, the same keywords.
class FinerRiver {
 public:
  explicit FinerRiver(int fineness)
      : flow_(
            bent(triangulate({.nx = 120 * fineness,
                              .ny = 24 * fineness,
                              .dx = 10.0 / fineness,
                              .dy = 5.0 / fineness,
                              .alternate = true})),
            [](double x, double y) { return bed(straight(x, y)); },
            [](double x, double y) { return codes(straight(x, y)); }) {}

  /// The plain mean of the free surface over the points of the example's own mesh upstream of x = 100 m.
  double upstream_level(double dt) const {
    const Outcome outcome =
        flow_.run(read_file(source_directory() / "examples" / "river" / "Q2DCAS") +
                  compose("\nTIME STEP = {F6.2}\nGRAPHIC PERIOD = {}\n", dt, std::lround(1800 / dt)));
    if (!outcome.correct()) throw std::runtime_error(outcome.tail());
    const Results results = read_results();
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < results.x.size(); ++i) {
      const auto [x, y] = straight(results.x[i], results.y[i]);
      const bool on_example_mesh =
          std::abs(x / 10 - std::round(x / 10)) < 1e-6 && std::abs(y / 5 - std::round(y / 5)) < 1e-6;
      if (on_example_mesh && results.x[i] < 100) {
        sum += results.last("FREE SURFACE")[i];
        ++count;
      }
    }
    return sum / count;
  }

 private:
  static constexpr double length = 1200, width = 120, radius = 900;

  /// The reach is a straight channel bent round a centre `radius` from its middle line.
  static Triangulation bent(Triangulation plain) {
    for (std::size_t i = 0; i < plain.x.size(); ++i) {
      const double angle = plain.x[i] / radius, arm = radius + width / 2 - plain.y[i];
      plain.x[i] = arm * std::sin(angle);
      plain.y[i] = radius - arm * std::cos(angle);
    }
    return plain;
  }
  static std::pair<double, double> straight(double x, double y) {
    return {radius * std::atan2(x, radius - y), radius + width / 2 - std::hypot(x, radius - y)};
  }
  static double bump(double distance, double breadth) { return std::exp(-std::pow(distance / breadth, 2)); }
  static double bed(std::pair<double, double> at) {
    const auto [x, y] = at;
    return 4e-4 * (length - x) + 4.5 * std::pow((y - width / 2) / (width / 2), 4) +
           4 * bump(x - 600, 70) * bump(y - 70, 14);
  }
  static BoundaryCodes codes(std::pair<double, double> at) {
    const auto [x, y] = at;
    if (std::abs(y - width / 2) > 41 + 1e-6 || (x > 1e-6 && x < length - 1e-6)) return wall_codes;
    return x < 1e-6 ? discharge_codes : level_codes;
  }

  FlowCase flow_;
};

// The two forms part on the example's mesh, where the strong form's interpolation at the feet smooths the velocity
// along the current as a diffusivity of u Δx (1 − C) / 2 would. That takes momentum out of the river, most of it
// around the island, whose wake it holds still where the weak form, and the strong form on fine cells, shed eddies;
// the level upstream rises to drive the flow through. On finer cells both forms fall to one level, and the weak form
// on the example's cells stands where the strong form stands on cells half the size. The strong form on the
// example's cells stands well above both.
class WeakCharacteristicsInTheRiverAgainstFinerCells : public testing::TestWithParam<double> {
 protected:
  static double reference() {
    static const double level = FinerRiver(2).upstream_level(1.5);
    return level;
  }
};

TEST_P(WeakCharacteristicsInTheRiverAgainstFinerCells, StandWhereTheStrongFormDoesOnCellsHalfTheSize) {
  const double dt = GetParam();
  const double weak = upstream_level_and_volume(dt, "CHARACTERISTICS OPTION = 2\n").first;
  const double strong = upstream_level_and_volume(dt, "").first;
  EXPECT_NEAR(weak, reference(), 0.01);
  EXPECT_LT(std::abs(weak - reference()), std::abs(strong - reference()));
}

INSTANTIATE_TEST_SUITE_P(Steps, WeakCharacteristicsInTheRiverAgainstFinerCells, testing::Values(3.0, 1.0),
                         [](const auto& row) { return compose("Step{}s", std::lround(row.param)); });

}  // namespace
}  // namespace quirval::test
