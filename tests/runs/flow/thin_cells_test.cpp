// A reach meshed with strips of long thin cells, as meshers leave them where the cells shrink towards a corner: the
// velocity's diffusion runs many times across a cell in one step there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// Lines from `a` to `b`, `finest` apart at each of `centres`, wider by 0.15 of the distance from them up to 5 m.
std::vector<double> graded(double a, double b, const std::vector<double>& centres, double finest) {
  const auto spacing = [&](double s) {
    double distance = 1e300;
    for (double c : centres) distance = std::min(distance, std::abs(s - c));
    return std::min(5.0, finest + 0.15 * distance);
  };
  std::vector<double> marks{a, b};
  for (double c : centres)
    if (c > a && c < b) marks.push_back(c);
  std::ranges::sort(marks);
  std::vector<double> lines{a};
  for (std::size_t k = 0; k + 1 < marks.size(); ++k) {
    std::vector<double> steps{marks[k]};
    while (steps.back() < marks[k + 1] - 1e-9) steps.push_back(steps.back() + spacing(steps.back()));
    // The last step is stretched or shrunk so that the segment ends on its mark.
    const double scale = (marks[k + 1] - marks[k]) / (steps.back() - marks[k]);
    for (std::size_t j = 1; j < steps.size(); ++j) lines.push_back(marks[k] + scale * (steps[j] - marks[k]));
  }
  return lines;
}

/// Where a point at the fractional index `at` of `lines` lies.
double along(const std::vector<double>& lines, double at) {
  const auto i = std::clamp<std::size_t>(static_cast<std::size_t>(std::floor(at)), 0, lines.size() - 2);
  return lines[i] + (at - static_cast<double>(i)) * (lines[i + 1] - lines[i]);
}

struct ThinCells {
  double finest;     ///< width of the thinnest cells, m; the widest are 5 m
  double time_step;  ///< s
  int treatment;     ///< of the linear system
};

class ThinCellsReach : public testing::TestWithParam<ThinCells> {};

// A flat reach 100 m by 40 m, 2 m deep, 35 m³/s in through a slot y in [10, 30] of the side x = 0 with walls in line
// beside it, the level held at x = 100. The cells shrink towards the side x = 0 and the slot's two ends, which leaves
// strips of cells `finest` by 5 m. Under the wave equation the off-diagonal diffusion is explicit: where the jittered
// strips leave obtuse angles it grew the velocity by 4 % a step at ν·Δt/Δy² = 16 until the water ran at hundreds of
// m/s beside the slot's ends, and the run still ended correctly with the reach's surface 0.8 m too high.
TEST_P(ThinCellsReach, HoldsTheLevelAndTheSpeed) {
  const ThinCells row = GetParam();
  const std::vector<double> xs = graded(0, 100, {0}, row.finest), ys = graded(0, 40, {10, 30}, row.finest);
  Triangulation mesh = triangulate({.nx = static_cast<int>(xs.size()) - 1,
                                    .ny = static_cast<int>(ys.size()) - 1,
                                    .jitter = 0.2,
                                    .shuffle = true,
                                    .random_diagonals = true});
  for (double& x : mesh.x) x = along(xs, x);
  for (double& y : mesh.y) y = along(ys, y);
  const FlowCase reach{std::move(mesh), [](double, double) { return 0.0; },
                       [](double x, double y) {
                         if (x > 0 && x < 100) return wall_codes;
                         if (x == 0) return y >= 10 - 1e-9 && y <= 30 + 1e-9 ? discharge_codes : wall_codes;
                         return level_codes;
                       }};
  const Outcome outcome = reach.run(compose(
      "TREATMENT OF THE LINEAR SYSTEM = {}\nSOLVER = {}\nTIME STEP = {}\nDURATION = 300.\nGRAPHIC PERIOD = {}\n"
      "LISTING PERIOD = 300\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = 2.\n"
      "PRESCRIBED ELEVATIONS = 2. ; 0.\nPRESCRIBED FLOWRATES = 0. ; 35.\nLAW OF BOTTOM FRICTION = 3\n"
      "FRICTION COEFFICIENT = 35.\nVELOCITY DIFFUSIVITY = 0.1\nTYPE OF ADVECTION = 1 ; 5\n"
      "GRAPHIC VARIABLES = 'U,V,S'\n",
      row.treatment, row.treatment == 1 ? 7 : 1, row.time_step, static_cast<int>(std::lround(30 / row.time_step))));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results();
  double speed = 0, off_level = 0;
  for (const auto& step : results.steps) {
    const auto &u = step.at("VELOCITY U"), &v = step.at("VELOCITY V"), &surface = step.at("FREE SURFACE");
    for (std::size_t i = 0; i < u.size(); ++i) {
      speed = std::max(speed, std::hypot(u[i], v[i]));
      off_level = std::max(off_level, std::abs(surface[i] - 2));
    }
  }
  // The slot brings 0.875 m/s; the wave of its opening is about 0.2 m high.
  EXPECT_LT(speed, 2.0);
  EXPECT_LT(off_level, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThinCellsReach,
                         testing::Values(ThinCells{.finest = 0.078, .time_step = 1, .treatment = 2},
                                         ThinCells{.finest = 0.078, .time_step = 0.5, .treatment = 2},
                                         ThinCells{.finest = 0.3125, .time_step = 1, .treatment = 2}),
                         [](const testing::TestParamInfo<ThinCells>& row) {
                           return compose("finest_{}_mm_step_{}_ms_treatment_{}", std::lround(row.param.finest * 1000),
                                          std::lround(row.param.time_step * 1000), row.param.treatment);
                         });

}  // namespace
}  // namespace quirval::test
