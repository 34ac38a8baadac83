// The forces that act through the water's volume, by every scheme of the real program: the wind sets a closed basin
// up, the rotation of the Earth turns a current without changing its speed and carries a Kelvin wave along a coast,
// and neither disturbs a lake at rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

using std::numbers::pi;
constexpr double g = 9.81;

Field uniform(double value) {
  return [value](double, double) { return value; };
}

/// How a row runs: the finite elements by their treatment of the linear system, or the finite volumes by their scheme.
struct Method {
  std::string name;
  std::string steering;
};

const Method wave_equation{"WaveEquation", "TREATMENT OF THE LINEAR SYSTEM = 2\n"};
const Method coupled{"Coupled", "TREATMENT OF THE LINEAR SYSTEM = 1\n"};
Method volumes(int scheme) {
  static const char* const names[] = {"Roe", "Kinetic", "KineticSecondOrder", "Zokagoa", "Tchamen", "Hllc", "Waf"};
  return {names[scheme], compose("EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = {}\n", scheme)};
}
bool is_finite_volumes(const Method& method) { return method.steering.find("FV") != std::string::npos; }
/// The finite volumes at a fixed step of 2 s, near their Courant number of 0.9 in the wind's basin.
Method at_fixed_step(int scheme) {
  Method method = volumes(scheme);
  return {method.name + "FixedStep", method.steering + "TIME STEP = 2.\n"};
}
bool has_fixed_step(const Method& method) { return method.steering.find("TIME STEP") != std::string::npos; }

/// Without friction or diffusion.
const std::string frictionless = "LAW OF BOTTOM FRICTION = 0\nDIFFUSION OF VELOCITY = NO\nLISTING PERIOD = 100000\n";

Results run_or_throw(const FlowCase& flow, const std::string& steering) {
  const Outcome outcome = flow.run(steering);
  if (!outcome.correct()) throw std::runtime_error(steering + outcome.tail());
  return read_results();
}

void start_from(const FlowCase& flow, const Field& bottom, const Field& depth, const Field& u, const Field& v) {
  flow.write_fields("Q2DPRE", {{"VELOCITY U      M/S", u},
                               {"VELOCITY V      M/S", v},
                               {"WATER DEPTH     M", depth},
                               {"BOTTOM          M", bottom}});
}
const std::string continued = "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n";

// A closed basin 10 km by 1 km, 5 m deep, in jittered cells of 100 m, under a wind of 15 m/s along x for 3 hours.
// Without friction the water swings about its set-up for ever, with the period 2 L / √(g h) of the basin's longest
// seiche; the set-up is the mean over the last two periods of the least-squares slope of the surface times the length.

constexpr double basin_length = 10000, basin_depth = 5, wind = 15, wind_duration = 3 * 3600;

double surface_slope(const Results& results, std::size_t step) {
  const std::vector<double>& level = results.steps[step].at("FREE SURFACE");
  const double n = static_cast<double>(level.size());
  double sx = 0, sz = 0, sxx = 0, sxz = 0;
  for (std::size_t p = 0; p < level.size(); ++p) {
    sx += results.x[p];
    sz += level[p];
    sxx += results.x[p] * results.x[p];
    sxz += results.x[p] * level[p];
  }
  return (n * sxz - sx * sz) / (n * sxx - sx * sx);
}

/// The mean of `value(step)` over the time from `start` to the end, by the trapezium rule.
template <class Value>
double mean_since(const Results& results, double start, Value value) {
  double integral = 0, first = -1;
  for (std::size_t step = 1; step < results.steps.size(); ++step) {
    if (results.times[step - 1] < start) continue;
    if (first < 0) first = results.times[step - 1];
    integral += 0.5 * (value(step - 1) + value(step)) * (results.times[step] - results.times[step - 1]);
  }
  return integral / (results.times.back() - first);
}

/// The set-up that the run holds on the mean, from `steering` on a basin at rest.
double mean_set_up(const FlowCase& basin, const Method& method, const std::string& steering) {
  // The finite volumes keep their Courant number at 0.9, about 2.9 s; 100 steps for the finite elements.
  const std::string timing = has_fixed_step(method) ? "GRAPHIC PERIOD = 20\n"
                             : is_finite_volumes(method)
                                 ? "VARIABLE TIME STEP = YES\nTIME STEP = 2.\nGRAPHIC PERIOD = 20\n"
                                 : "TIME STEP = 20.\nGRAPHIC PERIOD = 3\n";
  const Results results =
      run_or_throw(basin, method.steering + frictionless + steering + timing +
                              compose("DURATION = {}\nGRAPHIC VARIABLES = 'U,V,H,S'\n", wind_duration));
  const double seiche = 2 * basin_length / std::sqrt(g * basin_depth);
  return basin_length *
         mean_since(results, wind_duration - 2 * seiche, [&](std::size_t s) { return surface_slope(results, s); });
}

FlowCase wind_basin() {
  return {triangulate({.nx = 100, .ny = 10, .dx = 100, .dy = 100, .jitter = 0.2, .random_diagonals = true}),
          uniform(-basin_depth)};
}

class SetUp : public testing::TestWithParam<Method> {};

TEST_P(SetUp, ByTheWindIsItsStressOverTheWeightOfTheWater) {
  const double stress = (0.001023 * (0.000137 * wind - 0.00012)) * wind * wind;  // over the density of water, m²/s²
  const double expected = stress * basin_length / (g * basin_depth);
  EXPECT_NEAR(mean_set_up(wind_basin(), GetParam(), compose("WIND = YES\nWIND VELOCITY ALONG X = {}\n", wind)),
              expected, 0.05 * expected);
}

/// The surface stands lower by the pressure over the weight of the water: 1 kPa more at the east end, 0.102 m lower.
TEST_P(SetUp, ByTheAirPressureIsItsDifferenceOverTheWeightOfTheWater) {
  const FlowCase basin = wind_basin();
  basin.write_fields("Q2DBI2", {{"PRESSURE        PA", [](double x, double) { return 1e5 + 0.1 * x; }}}, {0.0, 1.0},
                     true);
  const double expected = -0.1 * basin_length / (1000 * g);
  EXPECT_NEAR(mean_set_up(basin, GetParam(), "AIR PRESSURE = YES\nBINARY DATA FILE 2 = 'Q2DBI2'\n"), expected,
              0.05 * -expected);
}

const auto method_name = [](const testing::TestParamInfo<Method>& row) { return row.param.name; };
INSTANTIATE_TEST_SUITE_P(EveryScheme, SetUp,
                         testing::Values(wave_equation, coupled, volumes(0), volumes(1), volumes(2), volumes(3),
                                         volumes(4), volumes(5), volumes(6), at_fixed_step(0), at_fixed_step(1),
                                         at_fixed_step(2), at_fixed_step(3), at_fixed_step(4), at_fixed_step(5),
                                         at_fixed_step(6)),
                         method_name);

// A current of 1 cm/s over a closed basin 50 km square, 1 m deep, with f = 1e-3 1/s: away from the walls it turns
// clockwise with the period 2π / f and keeps its speed. The waves that the walls send in at √(g h) reach the middle
// only after 8000 s, later than one period.

struct Turn {
  Method method;
  double dt;  ///< s
};

class InertialCurrent : public testing::TestWithParam<Turn> {};

constexpr double inertial_side = 500000, coriolis = 1e-3, inertial_speed = 0.01;  ///< m, 1/s (f), m/s

/// The basin, to start from `start_inertial_current`.
FlowCase inertial_basin() {
  return {triangulate({.nx = 40, .ny = 40, .dx = 12500, .dy = 12500, .jitter = 0.2, .random_diagonals = true}),
          uniform(-1)};
}
void start_inertial_current(const FlowCase& basin) {
  start_from(basin, uniform(-1), uniform(1), uniform(inertial_speed), uniform(0));
}

/// The points within 40 km of the middle, which the walls' waves reach only after a period.
std::vector<std::size_t> middle_of(const Results& results) {
  std::vector<std::size_t> middle;
  for (std::size_t p = 0; p < results.x.size(); ++p)
    if (std::hypot(results.x[p] - inertial_side / 2, results.y[p] - inertial_side / 2) < 40000) middle.push_back(p);
  return middle;
}

TEST_P(InertialCurrent, KeepsItsSpeedForAPeriod) {
  const auto& [method, dt] = GetParam();
  const FlowCase basin = inertial_basin();
  start_inertial_current(basin);
  const double period = 2 * pi / coriolis;
  const int steps = static_cast<int>(std::ceil(1.02 * period / dt));
  const Results results = run_or_throw(
      basin, method.steering + frictionless + continued +
                 compose("CORIOLIS = YES\nCORIOLIS COEFFICIENT = {}\nTIME STEP = {}\nNUMBER OF TIME STEPS = {}\n"
                         "GRAPHIC PERIOD = {}\nGRAPHIC VARIABLES = 'U,V,H'\n",
                         coriolis, dt, steps, std::max(1, static_cast<int>(300 / dt))));
  const std::vector<std::size_t> middle = middle_of(results);
  ASSERT_GE(middle.size(), 10U);
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const double t = results.times[step];
    for (const std::size_t p : middle) {
      const double u = results.steps[step].at("VELOCITY U")[p], v = results.steps[step].at("VELOCITY V")[p];
      ASSERT_NEAR(std::hypot(u, v) / inertial_speed, 1, 0.005) << "at " << t << " s, point " << p + 1;
      // The direction, within the error of a rotation by 2 atan(f Δt / 2) a step.
      ASSERT_LT(std::hypot(u - inertial_speed * std::cos(coriolis * t), v + inertial_speed * std::sin(coriolis * t)),
                0.02 * inertial_speed)
          << "at " << t << " s, point " << p + 1;
    }
  }
  EXPECT_GE(results.times.back(), period);
}

std::vector<Turn> turns() {
  std::vector<Turn> rows;
  for (const double dt : {6.0, 30.0})
    for (const Method& method :
         {wave_equation, coupled, volumes(0), volumes(1), volumes(2), volumes(3), volumes(4), volumes(5), volumes(6)})
      rows.push_back({method, dt});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryScheme, InertialCurrent, testing::ValuesIn(turns()),
                         [](const testing::TestParamInfo<Turn>& row) {
                           return compose("{}Step{}", row.param.method.name, static_cast<int>(row.param.dt));
                         });

// The same current under the finite volumes' variable step, about 700 s at the Courant number of 0.9 here (250 s for
// the second order), so that f Δt nears 0.8: the rotation, taken half at each end of a step, turns the current by 2
// atan(f Δt / 2) a step without changing its speed, and so lags the exact turn by (f Δt)² / 12 of it (4.8 %
// here). Each record is a step.
class InertialCurrentAtTheCourantStep : public testing::TestWithParam<Method> {};

TEST_P(InertialCurrentAtTheCourantStep, TurnsByEachStepItTakes) {
  const FlowCase basin = inertial_basin();
  start_inertial_current(basin);
  const double period = 2 * pi / coriolis;
  const Results results = run_or_throw(
      basin, GetParam().steering + frictionless + continued +
                 compose("CORIOLIS = YES\nCORIOLIS COEFFICIENT = {}\nVARIABLE TIME STEP = YES\nTIME STEP = 30.\n"
                         "DURATION = {}\nGRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'U,V,H'\n",
                         coriolis, period));
  ASSERT_NEAR(results.times.back(), period, 1e-6);
  ASSERT_GE(results.times.size(), 8U);
  const std::vector<std::size_t> middle = middle_of(results);
  ASSERT_GE(middle.size(), 10U);
  double turned = 0, longest = 0;
  for (std::size_t step = 1; step < results.steps.size(); ++step) {
    const double dt = results.times[step] - results.times[step - 1];
    longest = std::max(longest, dt);
    turned += 2 * std::atan(coriolis * dt / 2);
    for (const std::size_t p : middle) {
      const double u = results.steps[step].at("VELOCITY U")[p], v = results.steps[step].at("VELOCITY V")[p];
      ASSERT_NEAR(std::hypot(u, v) / inertial_speed, 1, 0.005) << "at " << results.times[step] << " s, point " << p + 1;
      ASSERT_LT(std::hypot(u - inertial_speed * std::cos(turned), v + inertial_speed * std::sin(turned)),
                0.01 * inertial_speed)
          << "at " << results.times[step] << " s, point " << p + 1;
    }
  }
  // Steps long enough that the exact turn f t would stand more than 1 % of the inertial_speed off by the end of the
  // period.
  EXPECT_GT(coriolis * longest, 0.2);
}

INSTANTIATE_TEST_SUITE_P(EveryScheme, InertialCurrentAtTheCourantStep,
                         testing::Values(volumes(0), volumes(1), volumes(2), volumes(3), volumes(4), volumes(5),
                                         volumes(6)),
                         method_name);

// A Kelvin wave 1 mm high and 50 km long runs east along the south wall of a basin 1000 km by 250 km, 10 m deep, with
// f = 1.2e-4 1/s, in jittered cells of 5 km: η = A exp(−y / R) exp(−((x − x0 − c t) / L)²), u = η √(g / h), v = 0,
// with c = √(g h) and R = c / f = 82.5 km. Its crest starts 250 km from the west wall and is taken after 12 hours, 320
// km short of the east wall. The schemes of the first order spread it along the coast as it goes, as a diffusivity of
// nearly c Δx / 2 would, and their error only halves with the cells (docs/validation.md has the table); its decay away
// from the coast, which only the rotation of the Earth holds, they all keep.

struct Coast {
  Method method;
  double largest_error = 1;  ///< relative L2 of the surface
};

class KelvinWave : public testing::TestWithParam<Coast> {};

TEST_P(KelvinWave, RunsAlongTheCoastAsItStarted) {
  const auto& [method, largest_error] = GetParam();
  constexpr double depth = 10, f = 1.2e-4, height = 1e-3, length = 50000, start = 250000, duration = 12 * 3600;
  const double c = std::sqrt(g * depth), radius = c / f;
  const auto exact = [&](double x, double y, double t) {
    const double along = (x - start - c * t) / length;
    return height * std::exp(-y / radius - along * along);
  };
  const FlowCase basin(
      triangulate({.nx = 200, .ny = 50, .dx = 5000, .dy = 5000, .jitter = 0.2, .random_diagonals = true}),
      uniform(-depth));
  start_from(
      basin, uniform(-depth), [&](double x, double y) { return depth + exact(x, y, 0); },
      [&](double x, double y) { return exact(x, y, 0) * std::sqrt(g / depth); }, uniform(0));
  const std::string timing =
      is_finite_volumes(method) ? "VARIABLE TIME STEP = YES\nTIME STEP = 100.\n" : "TIME STEP = 150.\n";
  const Results results = run_or_throw(
      basin, method.steering + frictionless + continued + timing +
                 compose("CORIOLIS = YES\nCORIOLIS COEFFICIENT = {}\nDURATION = {}\nGRAPHIC PERIOD = 100000\n"
                         "GRAPHIC VARIABLES = 'S'\n",
                         f, duration));
  ASSERT_NEAR(results.times.back(), duration, 1e-6);
  const std::vector<double>& surface = results.last("FREE SURFACE");
  std::vector<double> error, reference;
  // ln η against y at the crest, by least squares: its slope is −1 / R.
  double n = 0, sy = 0, sl = 0, syy = 0, syl = 0;
  for (std::size_t p = 0; p < surface.size(); ++p) {
    const double x = results.x[p], y = results.y[p], expected = exact(x, y, duration);
    error.push_back((surface[p] - expected) * (surface[p] - expected));
    reference.push_back(expected * expected);
    if (std::abs(x - start - c * duration) > 10000 || y > 150000 || surface[p] <= 0) continue;
    const double l = std::log(surface[p]);
    n += 1;
    sy += y;
    sl += l;
    syy += y * y;
    syl += y * l;
  }
  ASSERT_GE(n, 20);
  EXPECT_NEAR(-(n * syy - sy * sy) / (n * syl - sy * sl), radius, 0.1 * radius);
  EXPECT_LT(std::sqrt(basin.integral(error) / basin.integral(reference)), largest_error);
}

INSTANTIATE_TEST_SUITE_P(EveryScheme, KelvinWave,
                         testing::Values(Coast{wave_equation, 0.15}, Coast{volumes(2), 0.15}, Coast{volumes(6), 0.15},
                                         Coast{volumes(5)}, Coast{volumes(1)}),
                         [](const testing::TestParamInfo<Coast>& row) { return row.param.method.name; });

// A lake at rest over a shoal, under the rotation of the Earth and an air pressure that is the same everywhere.
class LakeAtRest : public testing::TestWithParam<Method> {};

TEST_P(LakeAtRest, StaysAtRest) {
  const Method& method = GetParam();
  const Field bottom = [](double x, double y) { return -2 + 1.5 * std::exp(-(x * x + y * y) / 400); };
  const FlowCase lake(
      triangulate(
          {.nx = 20, .ny = 20, .dx = 5, .dy = 5, .x0 = -50, .y0 = -50, .jitter = 0.2, .random_diagonals = true}),
      bottom);
  const Results results =
      run_or_throw(lake, method.steering + frictionless +
                             "CORIOLIS = YES\nCORIOLIS COEFFICIENT = 1.E-2\nAIR PRESSURE = YES\nTIME STEP = 0.1\n"
                             "NUMBER OF TIME STEPS = 200\nGRAPHIC PERIOD = 200\nSOLVER ACCURACY = 1.E-12\n"
                             "MAXIMUM ITERATIONS = 500\n");
  // The finite elements solve their system to 1e-12, the finite volumes add only zeros.
  const double round_off = is_finite_volumes(method) ? 1e-14 : 1e-10;
  for (const char* name : {"VELOCITY U", "VELOCITY V"})
    for (const double value : results.last(name)) ASSERT_LT(std::abs(value), round_off) << name;
  for (std::size_t p = 0; p < results.x.size(); ++p)
    ASSERT_NEAR(results.last("FREE SURFACE")[p], 0, round_off) << p + 1;
}

INSTANTIATE_TEST_SUITE_P(EveryScheme, LakeAtRest,
                         testing::Values(wave_equation, coupled, volumes(0), volumes(1), volumes(2), volumes(3),
                                         volumes(4), volumes(5), volumes(6)),
                         method_name);

}  // namespace
}  // namespace quirval::test
