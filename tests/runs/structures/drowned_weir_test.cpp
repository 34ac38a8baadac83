// A weir of type 1 across a channel whose tail rises over its crest: the drowned law's discharge follows the levels
// that it drives, at any step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

// 420 m by 100 m of 20 m cells; the cells of the eleventh column are left out, and the weir joins their two sides.
constexpr double cell = 20, width = 100, length = 420, side_a_x = 200, side_b_x = 220;
constexpr double crest = 2, coefficient = 0.4, g = 9.81;

/// The points of the side x = `x`, from south to north.
std::vector<int> side_points(const Triangulation& mesh, double x) {
  std::vector<int> points;
  for (int k = 0; k < std::ssize(mesh.x); ++k)
    if (std::abs(mesh.x[k] - x) < 1e-9) points.push_back(k);
  std::ranges::sort(points, {}, [&](int k) { return mesh.y[k]; });
  return points;
}

std::string numbers(const std::vector<int>& points) {
  std::string listed;
  for (const int k : points) listed += std::to_string(k + 1) + " ";
  return listed;
}

/// Irregular cells have their inner points moved by up to a fifth of a cell, their diagonals drawn at random and
/// their numbering shuffled.
Triangulation channel_cells(bool irregular) {
  return triangulate({.nx = 21,
                      .ny = 5,
                      .dx = cell,
                      .dy = cell,
                      .jitter = irregular ? 0.2 : 0.0,
                      .shuffle = irregular,
                      .island = CellBlock{10, 0, 1, 5},
                      .random_diagonals = irregular});
}

/// The crest as one weir, or as `weirs` weirs that share its points in turn from south to north.
void write_weir(const FlowCase& channel, int tangent_option, int weirs = 1) {
  const Triangulation& mesh = channel.triangulation();
  const std::vector<int> side_a = side_points(mesh, side_a_x), side_b = side_points(mesh, side_b_x);
  std::string file = compose("#\n{} {}\n", weirs, tangent_option);
  const std::size_t each = side_a.size() / static_cast<std::size_t>(weirs);
  for (std::size_t first = 0; first < side_a.size(); first += each) {
    const std::size_t count = std::min(each, side_a.size() - first);
    const auto part = [&](const std::vector<int>& side) {
      return std::vector<int>(side.begin() + static_cast<std::ptrdiff_t>(first),
                              side.begin() + static_cast<std::ptrdiff_t>(first + count));
    };
    file += compose("#\n#\n{}\n#\n{}\n#\n{}\n#\n{}*{}\n#\n{}*{}\n", count, numbers(part(side_a)), numbers(part(side_b)),
                    count, crest, count, coefficient);
  }
  write_file("Q2DSEU", file);
}

/// The unit discharge of the weir's laws from the level `za` to `zb`, m²/s: μ √(2g) h^1.5 over a free crest, and
/// 2.598 μ √(2g) (Z₂ − Zc) √(Z₁ − Z₂) once the tail stands at 2/3 of the head or above.
double weir_law(double za, double zb) {
  const double up = std::max(za, zb), down = std::min(za, zb), s2g = std::sqrt(2 * g);
  const double q = down < 2 * up / 3 + crest / 3 ? coefficient * s2g * std::pow(std::max(up - crest, 0.0), 1.5)
                                                 : 2.598 * coefficient * s2g * (down - crest) * std::sqrt(up - down);
  return za > zb ? q : -q;
}

constexpr const char* coupled = "TREATMENT OF THE LINEAR SYSTEM = 1\n";
constexpr const char* direct = "SOLVER = 8\n";
constexpr const char* finite_volumes =
    "EQUATIONS = 'SAINT-VENANT FV'\nVARIABLE TIME STEP = YES\nFINITE VOLUME SCHEME = 1\n";

struct Basins {
  const char* name;
  int tangent_option;
  bool irregular;
  const char* treatment = "";
};

void PrintTo(const Basins& basins, std::ostream* out) { *out << basins.name; }

class DrownedWeirBetweenStillBasins : public testing::TestWithParam<Basins> {};

// Still water 3 m deep on both sides of the crest, the west side higher by a fall ΔZ: the drowned law passes
// 2.598 μ √(2g) · 1 m · √ΔZ from west to east, whose answer to the fall has no bound as the fall closes. Over one step
// the fall narrows, whatever the step and however small the fall, and keeps its sign to within a hundredth of itself,
// by which the basins' own waves move the two sides; the water is kept. The two sides then answer each other almost
// rigidly, and the solver is given the iterations that it takes to converge.
TEST_P(DrownedWeirBetweenStillBasins, NarrowsTheFallInOneStepWithoutTurningIt) {
  const Basins& basins = GetParam();
  for (const double dt : {0.25, 1.0, 5.0, 20.0}) {
    for (const double fall : {1e-4, 1e-3, 1e-2, 1e-1}) {
      const FlowCase channel(
          channel_cells(basins.irregular), [](double, double) { return 0.0; },
          [](double, double) { return wall_codes; });
      write_weir(channel, basins.tangent_option);
      channel.write_fields("Q2DPRE",
                           {{"VELOCITY U      M/S", [](double, double) { return 0.0; }},
                            {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
                            {"WATER DEPTH     M", [&](double x, double) { return x < side_a_x + 1 ? 3 + fall : 3.0; }},
                            {"BOTTOM          M", [](double, double) { return 0.0; }}});
      const Outcome outcome = channel.run(
          compose(
              "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = 1\nTYPE OF WEIRS = 1\n"
              "WEIRS FILE = 'w'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIME STEP = {}\n"
              "DURATION = {}\nMASS BALANCE = YES\nMAXIMUM ITERATIONS = 1000\n",
              dt, dt) +
          basins.treatment);
      ASSERT_TRUE(outcome.correct()) << outcome.tail();
      EXPECT_NEAR(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:"), 0, 1e-12);
      const Results results = read_results();
      const std::vector<double>& z = results.last("FREE SURFACE");
      const Triangulation& mesh = channel.triangulation();
      const std::vector<int> side_a = side_points(mesh, side_a_x), side_b = side_points(mesh, side_b_x);
      for (std::size_t i = 0; i < side_a.size(); ++i) {
        const double ratio = (z[side_a[i]] - z[side_b[i]]) / fall;
        EXPECT_GT(ratio, -0.01) << "step " << dt << " s, fall " << fall << " m, y = " << results.y[side_a[i]];
        EXPECT_LT(ratio, 1) << "step " << dt << " s, fall " << fall << " m, y = " << results.y[side_a[i]];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Weirs, DrownedWeirBetweenStillBasins,
                         testing::Values(Basins{"NoTangent", 0, false}, Basins{"FrictionTangentIrregular", 1, true},
                                         Basins{"FrictionTangentCoupledIrregular", 1, true, coupled},
                                         Basins{"FrictionTangentDirectIrregular", 1, true, direct}),
                         [](const auto& param) { return std::string(param.param.name); });

constexpr double river = 20;

/// The tail at the east end, m: 1.5 m, rising by 2 m at half an hour and back by the hour.
double tail(double t) { return 1.5 + 2 * std::sin(std::numbers::pi * t / 3600); }

struct Tide {
  const char* name;
  int tangent_option;
  double time_step;
  bool irregular;
  const char* treatment = "";
  int weirs = 1;
};

void PrintTo(const Tide& tide, std::ostream* out) { *out << tide.name; }

class DrownedWeirUnderATide : public testing::TestWithParam<Tide> {};

/// The channel of `channel_cells` with 20 m³/s coming in at the west end and the tail at the east end.
FlowCase tide_channel(bool irregular) {
  return {channel_cells(irregular), [](double, double) { return 0.0; },
          [](double x, double) { return x == 0        ? discharge_codes
                                        : x == length ? level_codes
                                                      : wall_codes; }};
}

bool west(double x) { return x < side_a_x + 1; }

/// Writes the weir, the tail's series and the start, the free law's level upstream and the tail downstream, and gives
/// the keywords of an hour's run with a record at every step.
std::string prepare_tide(const FlowCase& channel, const Tide& tide) {
  write_weir(channel, tide.tangent_option, tide.weirs);
  std::string series = "T Q(1) Q(2) SL(1) SL(2)\ns m3/s m3/s m m\n";
  for (double t = 0; t <= 3600; t += 10) series += compose("{} {} {} {} {}\n", t, river, river, tail(t), tail(t));
  write_file("Q2DIMP", series);
  const double free_level = crest + std::pow(river / width / (coefficient * std::sqrt(2 * g)), 2.0 / 3.0);
  channel.write_fields(
      "Q2DPRE",
      {{"VELOCITY U      M/S", [&](double x, double) { return river / width / (west(x) ? free_level : tail(0)); }},
       {"VELOCITY V      M/S", [](double, double) { return 0.0; }},
       {"WATER DEPTH     M", [&](double x, double) { return west(x) ? free_level : tail(0); }},
       {"BOTTOM          M", [](double, double) { return 0.0; }}});
  return compose(
             "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'p'\nNUMBER OF WEIRS = {}\nTYPE OF WEIRS = 1\n"
             "WEIRS FILE = 'w'\nLIQUID BOUNDARIES FILE = 'S'\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
             "PRESCRIBED FLOWRATES = {};{}\nPRESCRIBED ELEVATIONS = {};{}\nTIME STEP = {}\nDURATION = 3600.\n"
             "GRAPHIC PERIOD = 1\nGRAPHIC VARIABLES = 'S,H'\nMASS BALANCE = YES\n",
             tide.weirs, river, river, tail(0), tail(0), tide.time_step) +
         tide.treatment;
}

// 20 m³/s come in at the west end and leave at the east end under a tail that rises over the crest, drowns it for
// most of the hour and falls again; the water swings between the two ends as the weir drowns and comes free. A weir
// passes water from the higher side to the lower: in no step does the west basin lose water to the weir while the
// east side stands higher all along the crest at the step's end, nor gain while it stands lower. Where the step
// follows the channel's swing (some 300 s), the weir passes what its law says at the run's own levels: over each
// minute, the water that the west basin does not keep of what comes in.
TEST_P(DrownedWeirUnderATide, PassesItsLawsDischargeDownhillAtEveryStep) {
  const Tide& tide = GetParam();
  const FlowCase channel = tide_channel(tide.irregular);
  const Outcome outcome = channel.run(prepare_tide(channel, tide));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  const Triangulation& mesh = channel.triangulation();
  const std::vector<int> side_a = side_points(mesh, side_a_x), side_b = side_points(mesh, side_b_x);

  using Record = std::map<std::string, std::vector<double>>;
  // The weir's discharge by its law, each point serving half of each segment beside it along side A, m³/s.
  std::vector<double> widths(side_a.size(), 0.0);
  for (std::size_t i = 0; i + 1 < side_a.size(); ++i) {
    const double half = 0.5 * std::abs(results.y[side_a[i + 1]] - results.y[side_a[i]]);
    widths[i] += half;
    widths[i + 1] += half;
  }
  const auto by_law = [&](const Record& record) {
    double q = 0;
    for (std::size_t i = 0; i < side_a.size(); ++i)
      q += widths[i] * weir_law(record.at("FREE SURFACE")[side_a[i]], record.at("FREE SURFACE")[side_b[i]]);
    return q;
  };
  // What the weir took from the west basin between two records: what came in less what the basin kept, m³/s.
  const auto passed = [&](std::size_t from, std::size_t to) {
    const auto west_volume = [&](const Record& record) {
      std::vector<double> h = record.at("WATER DEPTH");
      for (std::size_t k = 0; k < h.size(); ++k)
        if (!west(results.x[k])) h[k] = 0;
      return channel.integral(h);
    };
    return river - (west_volume(results.steps[to]) - west_volume(results.steps[from])) /
                       (results.times[to] - results.times[from]);
  };

  double uphill = 0;
  for (std::size_t n = 1; n < results.steps.size(); ++n) {
    const std::vector<double>& z = results.steps[n].at("FREE SURFACE");
    const auto falls = [&](double sign) {
      for (std::size_t i = 0; i < side_a.size(); ++i)
        if (!(sign * (z[side_a[i]] - z[side_b[i]]) > 1e-6)) return false;
      return true;
    };
    const double sign = falls(1) ? 1 : falls(-1) ? -1 : 0;
    uphill = std::max(uphill, -sign * passed(n - 1, n));
  }
  EXPECT_LT(uphill, 0.01 * river);

  if (tide.time_step > 1) return;
  const auto window = static_cast<std::size_t>(60 / tide.time_step);
  for (std::size_t n = 0; n + window < results.steps.size(); n += window) {
    double mean = 0;
    for (std::size_t k = 0; k <= window; ++k)
      mean += (k == 0 || k == window ? 0.5 : 1.0) * by_law(results.steps[n + k]) / static_cast<double>(window);
    EXPECT_NEAR(mean, passed(n, n + window), 0.1 * river) << "from " << results.times[n] << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weirs, DrownedWeirUnderATide,
    testing::Values(Tide{"NoTangentAtQuarterSecond", 0, 0.25, false}, Tide{"NoTangentAt1s", 0, 1, false},
                    Tide{"NoTangentAt5s", 0, 5, false}, Tide{"NoTangentAt20s", 0, 20, false},
                    Tide{"FrictionTangentAt1sIrregular", 1, 1, true}, Tide{"FrictionTangentAt5sIrregular", 1, 5, true},
                    Tide{"FrictionTangentAt20sIrregular", 1, 20, true}, Tide{"NoTangentAt20sIrregular", 0, 20, true},
                    Tide{"FrictionTangentCoupledAt5sIrregular", 1, 5, true, coupled},
                    Tide{"FrictionTangentDirectAt5sIrregular", 1, 5, true, direct},
                    Tide{"FrictionTangentFiniteVolumesIrregular", 1, 5, true, finite_volumes},
                    Tide{"TwoWeirsFrictionTangentAt1sIrregular", 1, 1, true, "", 2}),
    [](const auto& param) { return std::string(param.param.name); });

class DrownedWeirSolve : public testing::TestWithParam<Tide> {};

// At high tide the crest is drowned under falls of a millimetre or less that run either way from point to point. The
// solver's stopping test at its default accuracy leaves a residual that moves no level by more than a fraction of
// those falls: a run at the default keywords keeps, at every record, within 5 mm of the same run solved to 1e-13,
// and keeps its water.
TEST_P(DrownedWeirSolve, LeavesTheLevelsOfAConvergedSolveAtTheDefaultAccuracy) {
  const Tide& tide = GetParam();
  const FlowCase channel = tide_channel(tide.irregular);
  const std::string steering = prepare_tide(channel, tide);
  const Outcome converged = channel.run(steering + "MAXIMUM ITERATIONS = 5000\nSOLVER ACCURACY = 1.E-13\n");
  ASSERT_TRUE(converged.correct()) << converged.tail();
  const Results reference = read_results();
  const Outcome outcome = channel.run(steering);
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_NEAR(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:"), 0, 1e-12);
  const Results results = read_results();
  ASSERT_EQ(results.steps.size(), reference.steps.size());
  double worst = 0, when = 0;
  for (std::size_t n = 0; n < results.steps.size(); ++n) {
    const std::vector<double>& z = results.steps[n].at("FREE SURFACE");
    const std::vector<double>& z_converged = reference.steps[n].at("FREE SURFACE");
    for (std::size_t k = 0; k < z.size(); ++k)
      if (const double gap = std::abs(z[k] - z_converged[k]); gap > worst) worst = gap, when = results.times[n];
  }
  EXPECT_LT(worst, 5e-3) << "at " << when << " s";
}

INSTANTIATE_TEST_SUITE_P(Weirs, DrownedWeirSolve,
                         testing::Values(Tide{"NoTangentAt5sIrregular", 0, 5, true},
                                         Tide{"FrictionTangentAt5sIrregular", 1, 5, true},
                                         Tide{"FrictionTangentAt1sIrregular", 1, 1, true},
                                         Tide{"FrictionTangentCoupledAt5sIrregular", 1, 5, true, coupled}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace quirval::test
