// A channel with a weir of type 1 across it: what passes over the crest, and how the water runs along it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// 420 m by 100 m of 20 m cells; the cells of the eleventh column are left out, and the weir joins their two sides.
constexpr double cell = 20, width = 100, length = 420, side_a_x = 200, side_b_x = 220;
constexpr double discharge = 100, crest = 2, coefficient = 0.4, tail = 1.5, g = 9.81;

/// The points of the side x = `x`, from south to north.
std::vector<int> side_points(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
  std::vector<int> points;
  for (int k = 0; k < std::ssize(xs); ++k)
    if (std::abs(xs[k] - x) < 1e-9) points.push_back(k);
  std::ranges::sort(points, {}, [&](int k) { return ys[k]; });
  return points;
}

std::string numbers(const std::vector<int>& points) {
  std::string listed;
  for (const int k : points) listed += std::to_string(k + 1) + " ";
  return listed;
}

/// `nx` by 5 cells of 20 m without those of `gap`; irregular ones have their inner points moved by up to a fifth of a
/// cell, their diagonals drawn at random and their numbering shuffled.
Triangulation cells(int nx, const CellBlock& gap, bool irregular) {
  return triangulate({.nx = nx,
                      .ny = 5,
                      .dx = cell,
                      .dy = cell,
                      .jitter = irregular ? 0.2 : 0.0,
                      .shuffle = irregular,
                      .island = gap,
                      .random_diagonals = irregular});
}

/// Writes the weir that joins the two sides of the cells left out, and gives the points of sides A and B.
std::array<std::vector<int>, 2> write_crossing_weir(const Triangulation& mesh, int tangent_option) {
  std::array<std::vector<int>, 2> sides = {side_points(mesh.x, mesh.y, side_a_x),
                                           side_points(mesh.x, mesh.y, side_b_x)};
  const std::size_t count = sides[0].size();
  write_file("Q2DSEU", compose("#\n1 {}\n#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n", tangent_option, count,
                               numbers(sides[0]), numbers(sides[1]), count, crest, count, coefficient));
  return sides;
}

/// The treatment of the linear system that couples depth and velocity.
constexpr const char* coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
/// Two passes of advection and propagation in each step: the second renews the propagation depth.
constexpr const char* two_passes = "NUMBER OF SUB-ITERATIONS = 2\n";
constexpr const char* two_passes_conjugate_gradient = "NUMBER OF SUB-ITERATIONS = 2\nSOLVER = 1\n";
/// A solver of symmetric systems for the level.
constexpr const char* conjugate_gradient = "SOLVER = 1\n";
constexpr const char* conjugate_residual = "SOLVER = 2\n";
constexpr const char* direct = "SOLVER = 8\n";
/// The same, with the level's share of the step at its end of 0.55.
constexpr const char* conjugate_gradient_at_055 = "SOLVER = 1\nIMPLICITATION FOR DEPTH = 0.55\n";

struct Row {
  const char* name;
  int tangent_option;
  double time_step;
  bool irregular;
  const char* treatment = "";
  bool settles = true;  ///< whether the solves of the step settle the weir's levels
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class WeirAcrossAChannel : public testing::TestWithParam<Row> {};

// 100 m³/s come in at the west end over a flat bed, under Strickler 40, and leave at the east end at a level of
// 1.5 m; the weir's crest stands at 2 m. Across a straight channel the surface along the crest is flat, so the water
// runs along it at no speed whatever the tangential option, and the free law sets the level upstream:
// Z = 2 + (q / (μ √(2g)))^(2/3) = 2.683 m for q = 1 m²/s. The friction law's steady speed K h^(2/3) √S answers a
// change of slope by u / (2 S), without bound as the surface flattens: taken as the speed of the step, it turns the
// smallest ripple along the crest over and larger, and the crest runs faster than the river.
TEST_P(WeirAcrossAChannel, PassesWhatItsLawSaysAndNothingRunsAlongTheCrest) {
  const Row& row = GetParam();
  const FlowCase channel(
      cells(21, {10, 0, 1, 5}, row.irregular), [](double, double) { return 0.0; },
      [](double x, double) { return x == 0        ? discharge_codes
                                    : x == length ? level_codes
                                                  : wall_codes; });
  const double upstream_level = crest + std::pow(discharge / width / (coefficient * std::sqrt(2 * g)), 2.0 / 3.0);
  const double river_speed = discharge / width / upstream_level;
  const auto west = [](double x) { return x < side_a_x + 1; };
  channel.write_fields(
      "Q2DPRE", {{"VELOCITY U      M/S", [&](double x, double) { return discharge / width / (west(x) ? 2.7 : tail); }},
                 {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                 {"WATER DEPTH     M", [&](double x, double) { return west(x) ? 2.7 : tail; }},
                 {"BOTTOM          M", [](double, double) { return 0.0; }}});
  const auto [side_a, side_b] = write_crossing_weir(channel.triangulation(), row.tangent_option);
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n"
              "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nPRESCRIBED FLOWRATES = {};{}\n"
              "PRESCRIBED ELEVATIONS = {};{}\nTIME STEP = {}\nDURATION = 1200.\nGRAPHIC PERIOD = 1\n"
              "GRAPHIC VARIABLES = 'U,V,S'\n",
              discharge, discharge, tail, tail, row.time_step) +
      row.treatment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();

  // Both sides run north: the speed along the crest is v.
  double along = 0;
  for (const auto& step : results.steps)
    for (const std::vector<int>* side : {&side_a, &side_b})
      for (const int k : *side) along = std::max(along, std::abs(step.at("VELOCITY V")[k]));
  EXPECT_LT(along, 0.01 * river_speed);

  for (const int k : side_a) {
    const double head = results.last("FREE SURFACE")[k] - crest;
    EXPECT_NEAR(coefficient * std::sqrt(2 * g) * head * std::sqrt(head) / (discharge / width), 1, 0.005)
        << "at y = " << results.y[k];
  }
  // Settled: what enters at one end leaves at the other.
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    1:") + outcome.value_after("FLUX BOUNDARY    2:"), 0,
              0.005 * discharge);
}

INSTANTIATE_TEST_SUITE_P(
    Weirs, WeirAcrossAChannel,
    testing::Values(Row{"NoTangentAt1s", 0, 1, false}, Row{"NoTangentAt20s", 0, 20, false},
                    Row{"NoTangentAt1sIrregular", 0, 1, true}, Row{"NoTangentAt20sIrregular", 0, 20, true},
                    Row{"FrictionTangentAt1s", 1, 1, false}, Row{"FrictionTangentAt20s", 1, 20, false},
                    Row{"FrictionTangentAt1sIrregular", 1, 1, true}, Row{"FrictionTangentAt20sIrregular", 1, 20, true},
                    Row{"FrictionTangentCoupledAt5sIrregular", 1, 5, true, coupled},
                    Row{"NoTangentAt300s", 0, 300, false}, Row{"NoTangentAt300sIrregular", 0, 300, true},
                    Row{"FrictionTangentAt300sIrregular", 1, 300, true}),
    [](const auto& param) { return std::string(param.param.name); });

class FreeWeirBetweenStillBasins : public testing::TestWithParam<Row> {};

// Still water on both sides of the crest: 0.5 m over it on the west side, 1 m below it on the east side. The free law
// drains the west basin of 20000 m² by μ √(2g) h^1.5 over the 100 m of crest, 63 m³/s, and its answer to the head,
// 1.5 Q / h, levels the basin in some 110 s. Over one step the head falls and stays above the crest, however long the
// step, and what the west basin loses the east one gains. The weir ties the two sides in the level solve, and the
// solver is given the iterations that it takes to converge; the solvers of symmetric systems take the tie too.
TEST_P(FreeWeirBetweenStillBasins, LowersTheHeadInOneStepWithoutTurningIt) {
  const Row& row = GetParam();
  constexpr double head = 0.5, east = 1;
  const FlowCase channel(
      cells(21, {10, 0, 1, 5}, row.irregular), [](double, double) { return 0.0; },
      [](double, double) { return wall_codes; });
  const auto west = [](double x) { return x < side_a_x + 1; };
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", [&](double x, double) { return west(x) ? crest + head : east; }},
                        {"BOTTOM          M", [](double, double) { return 0.0; }}});
  const auto [side_a, side_b] = write_crossing_weir(channel.triangulation(), row.tangent_option);
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n"
              "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIME STEP = {}\n"
              "DURATION = {}\nMASS BALANCE = YES\nMAXIMUM ITERATIONS = 1000\n",
              row.time_step, row.time_step) +
      row.treatment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  // Too few iterations to settle the two sides' levels: the listing says so.
  EXPECT_EQ(outcome.says("WEIRS: LEVELS OF THE TWO SIDES NOT SETTLED AFTER"), !row.settles);
  EXPECT_NEAR(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:"), 0, 1e-12);
  if (!row.settles) return;
  const Results results = read_results();
  const std::vector<double>& z = results.last("FREE SURFACE");
  for (const int k : side_a) {
    const double ratio = (z[k] - crest) / head;
    EXPECT_GT(ratio, 0) << "y = " << results.y[k];
    EXPECT_LT(ratio, 1) << "y = " << results.y[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Weirs, FreeWeirBetweenStillBasins,
                         testing::Values(Row{"NoTangentAt20s", 0, 20, false}, Row{"NoTangentAt300s", 0, 300, false},
                                         Row{"FrictionTangentAt120sIrregular", 1, 120, true},
                                         Row{"FrictionTangentDirectAt600sIrregular", 1, 600, true, "SOLVER = 8\n"},
                                         Row{"FrictionTangentCoupledAt300sIrregular", 1, 300, true, coupled},
                                         Row{"ConjugateGradientAt300sIrregular", 1, 300, true, conjugate_gradient},
                                         Row{"ConjugateGradientAt600sIrregular", 1, 600, true, conjugate_gradient},
                                         Row{"ConjugateGradientWeight055At300sIrregular", 1, 300, true,
                                             conjugate_gradient_at_055},
                                         Row{"ConjugateResidualAt300sIrregular", 1, 300, true, conjugate_residual},
                                         Row{"ConjugateGradientInFiveIterationsAt600sIrregular", 1, 600, true,
                                             "SOLVER = 1\nMAXIMUM ITERATIONS = 5\n", false}),
                         [](const auto& param) { return std::string(param.param.name); });

struct Overfall {
  const char* name;
  double time_step;
  const char* treatment = "";
  bool from_east = false;  ///< whether the basin lies east of the crest, on side B, and the dry channel west of it
};

void PrintTo(const Overfall& row, std::ostream* out) { *out << row.name; }

class FreeWeirOntoADryChannel : public testing::TestWithParam<Overfall> {};

/// The head over the crest of a flat basin of area `area` that a free crest of width `crest_width` drains from
/// `start`, after `time`: dh/dt = −k h^1.5 with k = μ √(2g) `crest_width` / `area` gives h = (h₀^(−1/2) + k t /
/// 2)^(−2).
double drained_head(double start, double crest_width, double area, double time) {
  const double k = coefficient * std::sqrt(2 * g) * crest_width / area;
  return std::pow(1 / std::sqrt(start) + 0.5 * k * time, -2);
}

/// The same taken in `steps` of `dt` as the crest takes it, its law at the step's start plus its answer 1.5 Q / h
/// times the change of the head over the step: h' = h − Δt k h^1.5 / (1 + 1.5 Δt k √h).
double stepped_head(double start, double crest_width, double area, double dt, int steps) {
  const double k = coefficient * std::sqrt(2 * g) * crest_width / area;
  double h = start;
  for (int n = 0; n < steps; ++n) h -= dt * k * h * std::sqrt(h) / (1 + 1.5 * dt * k * std::sqrt(h));
  return h;
}

// A basin of 20000 m² and 200 m long stands 0.5 m over the crest at 2 m; the channel on the other side has no water at
// all. The crest is free, and passes μ √(2g) L h^1.5 over its L = 100 m whatever the depth beyond: the basin's head
// over the crest follows dV/dt = −Q(h), as it would onto a channel 2 cm deep. Two things part the run from that law,
// and bound its error. The step takes the law as `stepped_head` does. And the basin is not flat: the crest opens onto
// water at rest, and draws it down by δ, the wave whose discharge δ √(g H) (H the basin's depth) is what the crest
// passes at the head h₀ − δ; until the wave has been back from the far wall, 2 × 200 m / √(g H) later, the crest passes
// ((h₀ − δ) / h₀)^1.5 of the law, and the basin keeps that deficit after. It drains to the crest, not below it. The
// water falls off the crest through its critical depth hc = (q² / g)^(1/3), at √(g hc); a front that runs from there
// onto a dry bed gains 2 √(g hc) more: no point of the channel runs faster than 3 √(g hc). What the basin loses the
// channel gains, and the channel, which never reaches the crest, gives none of it back: the basin never rises.
TEST_P(FreeWeirOntoADryChannel, DrainsTheBasinByItsLaw) {
  const Overfall& row = GetParam();
  constexpr double head = 0.5, duration = 3600;
  const FlowCase channel(
      cells(21, {10, 0, 1, 5}, true), [](double, double) { return 0.0; }, [](double, double) { return wall_codes; });
  const auto in_basin = [&](double x) { return row.from_east ? x > side_b_x - 1 : x < side_a_x + 1; };
  channel.write_fields("Q2DPRE",
                       {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                        {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                        {"WATER DEPTH     M", [&](double x, double) { return in_basin(x) ? crest + head : 0.0; }},
                        {"BOTTOM          M", [](double, double) { return 0.0; }}});
  write_crossing_weir(channel.triangulation(), 0);
  const Outcome outcome = channel.run(
      compose("COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n"
              "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIME STEP = {}\n"
              "DURATION = {}\nMASS BALANCE = YES\nGRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'U,V,H'\n",
              row.time_step, duration) +
      row.treatment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_NEAR(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:"), 0, 1e-12);
  const Results results = read_results();
  std::vector<double> basin(results.x.size());
  for (std::size_t i = 0; i < basin.size(); ++i) basin[i] = in_basin(results.x[i]) ? 1.0 : 0.0;
  const double area = channel.integral(basin);
  const double q = coefficient * std::sqrt(2 * g) * head * std::sqrt(head);
  const double fastest_allowed = 3 * std::sqrt(g * std::cbrt(q * q / g));
  const double celerity = std::sqrt(g * (crest + head)), back = 2 * side_a_x / celerity;
  double drawdown = 0;  // δ: the discharge of the law at h₀ − δ falls as δ grows, that of the wave rises
  for (double low = 0, high = head; high - low > 1e-9; drawdown = 0.5 * (low + high))
    (coefficient * std::sqrt(2 * g) * std::pow(head - drawdown, 1.5) > drawdown * celerity ? low : high) = drawdown;
  const double passed = std::pow((head - drawdown) / head, 1.5);
  double basin_head = head;
  for (std::size_t n = 1; n < results.steps.size(); ++n) {
    const double time = results.times[n];
    const std::vector<double>& depth = results.steps[n].at("WATER DEPTH");
    std::vector<double> held(depth.size());
    for (std::size_t i = 0; i < held.size(); ++i) held[i] = basin[i] * depth[i];
    const double head_before = basin_head;
    basin_head = channel.integral(held) / area - crest;
    EXPECT_LE(basin_head, head_before + 1e-9) << "t = " << time << " s";
    const double exact = drained_head(head, width, area, time);
    const double step_error = std::abs(
        stepped_head(head, width, area, row.time_step, static_cast<int>(std::lround(time / row.time_step))) - exact);
    const double wave_error = (1 - passed) * (head - drained_head(head, width, area, std::min(time, back)));
    EXPECT_LT(std::abs(basin_head - exact), step_error + wave_error) << "t = " << time << " s";
    EXPECT_GT(basin_head, -0.002 * head) << "t = " << time << " s";
    double fastest = 0;
    for (std::size_t i = 0; i < depth.size(); ++i)
      if (basin[i] == 0.0 && depth[i] > 1e-3)
        fastest =
            std::max(fastest, std::hypot(results.steps[n].at("VELOCITY U")[i], results.steps[n].at("VELOCITY V")[i]));
    EXPECT_LT(fastest, fastest_allowed) << "t = " << time << " s";
  }
  EXPECT_LT(basin_head, 0.02 * head);
}

/// The finite volumes take steps of their own, a few seconds at Courant 0.9 here, and the law's error in steps of 1 s.
constexpr const char* finite_volumes =
    "EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 1\nGRAPHIC PERIOD = 100\n";

INSTANTIATE_TEST_SUITE_P(
    Weirs, FreeWeirOntoADryChannel,
    testing::Values(Overfall{"At30s", 30}, Overfall{"At60s", 60}, Overfall{"At120s", 120},
                    Overfall{"ConjugateGradientAt60s", 60, conjugate_gradient},
                    Overfall{"ConjugateGradientAt120s", 120, conjugate_gradient}, Overfall{"DirectAt60s", 60, direct},
                    Overfall{"CoupledAt60s", 60, coupled}, Overfall{"CoupledAt120s", 120, coupled},
                    Overfall{"FromSideBAt60s", 60, "", true}, Overfall{"FromSideBCoupledAt120s", 120, coupled, true},
                    Overfall{"TwoPassesAt60s", 60, two_passes},
                    Overfall{"TwoPassesConjugateGradientAt120s", 120, two_passes_conjugate_gradient},
                    Overfall{"TwoPassesFromSideBAt60s", 60, two_passes, true},
                    Overfall{"FiniteVolumesAtTheirOwnSteps", 1, finite_volumes}),
    [](const auto& param) { return std::string(param.param.name); });

/// A bed's friction law, by its number in the steering file, and its coefficient.
struct Bed {
  int law = 3;
  double coefficient = 40;
};

/// The speed of a uniform flow of depth `h` on the fall `slope` under the law of `bed`, m/s: C √(hS) (Chézy),
/// K h^(2/3) √S (Strickler), h^(2/3) √S / n (Manning), √(g h S) ln(11.036 h / ks) / κ (Nikuradse, κ = 0.4).
double uniform_speed(const Bed& bed, double h, double slope) {
  const double s = std::abs(slope), c = bed.coefficient;
  double speed = 0;
  switch (bed.law) {
    case 2: speed = c * std::sqrt(h * s); break;
    case 3: speed = c * std::pow(h, 2.0 / 3.0) * std::sqrt(s); break;
    case 4: speed = std::pow(h, 2.0 / 3.0) * std::sqrt(s) / c; break;
    case 5: speed = std::sqrt(g * h * s) * std::log(11.036 * h / c) / 0.4; break;
  }
  return std::copysign(speed, slope);
}

struct Reach {
  const char* name;
  double time_step;
  bool irregular;
  const char* treatment = "";
  Bed bed = {};
  int second_weir_from = 0;  ///< when positive, the crest is two weirs, the second from this point on
  double duration = 3600;    ///< s
};

void PrintTo(const Reach& reach, std::ostream* out) { *out << reach.name; }

class WeirAlongAChannel : public testing::TestWithParam<Reach> {};

/// The weirs file of one weir, or of two when `second_from` is positive, joining `side_a` to `side_b`.
std::string lateral_weirs(const std::vector<int>& side_a, const std::vector<int>& side_b, double crest_level,
                          std::size_t second_from, int tangent_option = 1) {
  const auto weir = [&](std::size_t from, std::size_t to) {
    const std::vector<int> a(side_a.begin() + from, side_a.begin() + to), b(side_b.begin() + from, side_b.begin() + to);
    return compose("#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n", a.size(), numbers(a), numbers(b), a.size(),
                   crest_level, a.size(), coefficient);
  };
  if (second_from == 0) return compose("#\n1 {}\n", tangent_option) + weir(0, side_a.size());
  return compose("#\n2 {}\n", tangent_option) + weir(0, second_from) + weir(second_from, side_a.size());
}

constexpr double river = 50, lateral_crest = 2.3, banks = 40;

/// Two channels 400 m long and 40 m wide on a flat bed, apart by the line y = 40 to 60 m left out between x = 20 and
/// 380 m, where a weir joins them.
FlowCase lateral_channels(bool irregular) {
  return FlowCase(
      cells(20, {0, 2, 20, 1}, irregular), [](double, double) { return 0.0; },
      [](double x, double y) {
        return x == 0 && y > 61 ? discharge_codes : x == 400 && y < 39 ? level_codes : wall_codes;
      });
}

/// The points of the line y = `y` from x = 20 to 380 m, from west to east.
std::vector<int> crest_side(const Triangulation& mesh, double y) {
  std::vector<int> points;
  for (int k = 0; k < std::ssize(mesh.x); ++k)
    if (std::abs(mesh.y[k] - y) < 1e-9 && mesh.x[k] > 1 && mesh.x[k] < 399) points.push_back(k);
  std::ranges::sort(points, {}, [&](int k) { return mesh.x[k]; });
  return points;
}

std::string lateral_steering(const Bed& bed, double time_step, double duration) {
  return compose(
      "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = {}\nTYPE OF WEIRS = 1\nWEIRS FILE = 'w'\n"
      "LAW OF BOTTOM FRICTION = {}\nFRICTION COEFFICIENT = {}\nPRESCRIBED FLOWRATES = {};{}\n"
      "PRESCRIBED ELEVATIONS = {};{}\nTIME STEP = {}\nDURATION = {}\nGRAPHIC VARIABLES = 'U,V,S'\n",
      tail, bed.law, bed.coefficient, river, river, tail, tail, time_step, duration);
}

// 50 m³/s come into the northern channel at its west end, spill over the weir of crest 2.3 m, and leave the southern
// one at its east end at a level of 1.5 m. The surface along the crest falls and rises from point to point, and the
// water runs along it as the friction law says at the run's own levels, h the head over the crest and S the fall from
// the point before to the point after, never faster than the river comes in. The two end points of each weir keep
// still. The law answers a change of level by u / (2 S L) per metre, L the 40 m from the point before to the point
// after: where the crest's surface falls 3e-6, the 7e-6 m by which the solver's default accuracy leaves the levels
// moves it by 3 %, so the levels are solved to 1e-10.
TEST_P(WeirAlongAChannel, RunsAlongTheCrestAtTheFrictionLawsSpeed) {
  const Reach& reach = GetParam();
  const double duration = reach.duration;
  const FlowCase channels = lateral_channels(reach.irregular);
  const Triangulation& mesh = channels.triangulation();
  const std::vector<int> side_a = crest_side(mesh, 60), side_b = crest_side(mesh, 40);
  const auto second = static_cast<std::size_t>(reach.second_weir_from);
  write_file("Q2DSEU", lateral_weirs(side_a, side_b, lateral_crest, second));
  const Outcome outcome =
      channels.run(lateral_steering(reach.bed, reach.time_step, duration) +
                   compose("NUMBER OF WEIRS = {}\nGRAPHIC PERIOD = {}\nSOLVER ACCURACY = 1.E-10\n", second > 0 ? 2 : 1,
                           std::max(1, static_cast<int>(60 / reach.time_step))) +
                   reach.treatment);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();

  // Until the river tops the crest, some 260 s in, the weir is a wall along which the first flood slides.
  double fastest = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step)
    for (const int k : side_a)
      if (results.times[step] >= 600) fastest = std::max(fastest, std::abs(results.steps[step].at("VELOCITY U")[k]));
  EXPECT_LT(fastest, river / (banks * (lateral_crest + 0.2)));

  const std::vector<double>& level = results.last("FREE SURFACE");
  const std::vector<double>& u = results.last("VELOCITY U");
  double moving = 0;
  int settling = 0;
  for (std::size_t i = 1; i + 1 < side_a.size(); ++i) {
    const int before = side_a[i - 1], point = side_a[i], after = side_a[i + 1];
    if (second > 0 && (i + 1 == second || i == second)) {
      EXPECT_EQ(u[point], 0.0) << "at the end of a weir, x = " << results.x[point];
      continue;
    }
    const double slope = (level[before] - level[after]) / (results.x[after] - results.x[before]);
    const double law = uniform_speed(reach.bed, std::max(level[point] - lateral_crest, 0.0), slope);
    // The water takes some u / (g S) to reach the law's speed u: hours where the surface along the crest turns flat.
    if (std::abs(law) > g * std::abs(slope) * duration / 4) {
      ++settling;
      continue;
    }
    EXPECT_NEAR(u[point], law, 0.01 * std::abs(law) + 1e-4) << "at x = " << results.x[point];
    moving = std::max(moving, std::abs(law));
  }
  // The crest's water does run, and has settled at four points in five at least.
  EXPECT_GT(moving, 0.02);
  EXPECT_LE(5 * settling, std::ssize(side_a) - 2);
}

INSTANTIATE_TEST_SUITE_P(
    Weirs, WeirAlongAChannel,
    testing::Values(Reach{"At1s", 1, false}, Reach{"At20s", 20, false}, Reach{"At1sIrregular", 1, true},
                    Reach{"At20sIrregular", 20, true}, Reach{"CoupledAt5sIrregular", 5, true, coupled},
                    Reach{"ChezyAt1s", 1, false, "", {2, 50}}, Reach{"ChezyAt20sIrregular", 20, true, "", {2, 50}},
                    Reach{"ManningAt1s", 1, false, "", {4, 0.025}},
                    Reach{"ManningAt20sIrregular", 20, true, "", {4, 0.025}},
                    Reach{"NikuradseAt1s", 1, false, "", {5, 0.05}},
                    Reach{"NikuradseAt20sIrregular", 20, true, "", {5, 0.05}},
                    Reach{"TwoWeirsAt1s", 1, false, "", {}, 8}, Reach{"At120s", 120, false},
                    Reach{"At120sIrregular", 120, true}, Reach{"At60sIrregular", 60, true},
                    Reach{"At120sLightDepthWeight", 120, false, "IMPLICITATION FOR DEPTH = 0.55\n"},
                    Reach{"TwoWeirsAt20sIrregular", 20, true, "", {}, 8},
                    Reach{"ConjugateGradientAt60sIrregular", 60, true, conjugate_gradient},
                    Reach{"ConjugateGradientAt120sIrregular", 120, true, conjugate_gradient},
                    Reach{"ConjugateResidualAt120s", 120, false, conjugate_residual},
                    Reach{"DirectAt60sIrregular", 60, true, direct}, Reach{"DirectAt120s", 120, false, direct},
                    Reach{"ConjugateGradientWeight055At20sIrregular", 20, true, conjugate_gradient_at_055}),
    [](const auto& param) { return std::string(param.param.name); });

struct Spill {
  const char* name;
  int tangent_option;
  double time_step;
  bool irregular;
};

void PrintTo(const Spill& spill, std::ostream* out) { *out << spill.name; }

class WeirBesideAChannel : public testing::TestWithParam<Spill> {};

// The weir's crest ends at its first and last points, whose neighbours beyond are walls in line with it: what it
// passes crosses its own segments alone, and all that comes in at the west end leaves at the east end once the run
// settles, the volume kept to the rounding of a step.
TEST_P(WeirBesideAChannel, KeepsTheWaterItPasses) {
  const Spill& spill = GetParam();
  const FlowCase channels = lateral_channels(spill.irregular);
  const Triangulation& mesh = channels.triangulation();
  write_file("Q2DSEU",
             lateral_weirs(crest_side(mesh, 60), crest_side(mesh, 40), lateral_crest, 0, spill.tangent_option));
  const Outcome outcome = channels.run(lateral_steering({}, spill.time_step, 3600) + "NUMBER OF WEIRS = 1\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_NEAR(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:"), 0, 1e-12);
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    1:"), -river, 1e-4 * river);
  EXPECT_NEAR(outcome.value_after("FLUX BOUNDARY    2:"), river, 1e-4 * river);
}

INSTANTIATE_TEST_SUITE_P(Weirs, WeirBesideAChannel,
                         testing::Values(Spill{"NoTangentAt1s", 0, 1, false},
                                         Spill{"NoTangentAt20sIrregular", 0, 20, true},
                                         Spill{"FrictionTangentAt1s", 1, 1, false},
                                         Spill{"FrictionTangentAt20sIrregular", 1, 20, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// The water along the crest keeps its speed from one step to the next, so a run continued from the record of a
// previous one starts with the speed that that record holds: its steps are those of the run that went on unbroken.
TEST(WeirAlongAChannel, AContinuedRunTakesUpTheCrestsSpeedWhereItStood) {
  const FlowCase channels = lateral_channels(true);
  const Triangulation& mesh = channels.triangulation();
  const std::vector<int> side_a = crest_side(mesh, 60), side_b = crest_side(mesh, 40);
  write_file("Q2DSEU", lateral_weirs(side_a, side_b, lateral_crest, 0));
  constexpr double step = 20;
  const std::string steering = lateral_steering({}, step, 1800) + "NUMBER OF WEIRS = 1\nGRAPHIC PERIOD = 1\n";
  const Outcome first = channels.run(steering);
  ASSERT_TRUE(first.correct()) << first.tail();
  std::filesystem::copy_file("Q2DRES", "Q2DPRE", std::filesystem::copy_options::overwrite_existing);
  const Outcome unbroken = channels.run(steering + "DURATION = 3600.\n");
  ASSERT_TRUE(unbroken.correct()) << unbroken.tail();
  const Results whole = read_results();
  const Outcome continued = channels.run(steering + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\n");
  ASSERT_TRUE(continued.correct()) << continued.tail();
  const Results rest = read_results();

  // The first step after the break, and the last.
  for (const std::size_t record : {std::size_t{1}, rest.steps.size() - 1}) {
    const auto same =
        std::ranges::find_if(whole.times, [&](double t) { return std::abs(t - rest.times[record]) < 1e-6; });
    ASSERT_NE(same, whole.times.end()) << rest.times[record];
    const auto& speeds = whole.steps[same - whole.times.begin()].at("VELOCITY U");
    double running = 0;
    for (const int k : side_a) {
      EXPECT_NEAR(rest.steps[record].at("VELOCITY U")[k], speeds[k], 1e-5) << "at x = " << rest.x[k];
      running = std::max(running, std::abs(speeds[k]));
    }
    EXPECT_GT(running, 0.05) << rest.times[record];
  }
}

}  // namespace
}  // namespace quirval::test
