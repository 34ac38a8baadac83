// An example run with its own keywords stays smooth along each of its liquid boundaries, at every written step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/cases/flow_case.h"
#include "support/project_paths.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

namespace fs = std::filesystem;

/// The points of each liquid boundary, in the order of the boundary-conditions file, which follows the contour.
std::vector<std::vector<int>> liquid_boundaries(const fs::path& conditions) {
  std::vector<std::pair<bool, int>> contour;
  std::ifstream file(conditions);
  for (std::string line; std::getline(file, line);) {
    std::istringstream fields(line);
    std::vector<double> values;
    for (double value; fields >> value;) values.push_back(value);
    if (values.size() < 12) continue;
    const bool liquid = values[0] != 2 || values[1] != 2;
    contour.emplace_back(liquid, static_cast<int>(values[values.size() - 2]) - 1);
  }
  // A boundary that runs through the first point of the contour is one boundary, not two.
  const auto first_solid = std::ranges::find(contour, false, &std::pair<bool, int>::first);
  std::rotate(contour.begin(), first_solid, contour.end());
  std::vector<std::vector<int>> boundaries;
  bool inside = false;
  for (const auto& [liquid, point] : contour) {
    if (liquid && !inside) boundaries.emplace_back();
    if (liquid) boundaries.back().push_back(point);
    inside = liquid;
  }
  return boundaries;
}

/// Runs the example in the scratch directory with its own keywords, and then `changes`, whose values come last.
void run_example(const char* name, const std::string& changes = "") {
  const fs::path example = source_directory() / "examples" / name;
  for (const auto& file : fs::directory_iterator(example)) fs::copy(file.path(), file.path().filename());
  for (const auto& file : fs::directory_iterator(source_directory() / "dictionaries"))
    fs::copy(file.path(), file.path().filename());
  write_file("CONFIG", "2\n6\n");
  if (!changes.empty()) std::ofstream("Q2DCAS", std::ios::app) << "\n" << changes;
  const Outcome outcome = run_program();
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
}

/// Checks at every written step that the free surface at each point of a liquid boundary, but the first and last
/// `left_out` + 1, lies within 1 mm of the mean of its two neighbours there.
void expect_smooth_along_liquid_boundaries(std::size_t left_out) {
  const Results results = read_results("Q2DRES", "MOREVAN");
  const std::vector<std::vector<int>> boundaries = liquid_boundaries("Q2DCLI");
  ASSERT_FALSE(boundaries.empty());
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const std::vector<double>& surface = results.steps[step].at("FREE SURFACE");
    for (const std::vector<int>& boundary : boundaries)
      for (std::size_t k = 1 + left_out; k + 1 + left_out < boundary.size(); ++k)
        ASSERT_LT(std::abs(surface[boundary[k]] - 0.5 * (surface[boundary[k - 1]] + surface[boundary[k + 1]])), 1e-3)
            << "at " << results.times[step] << " s, at point " << boundary[k] + 1;
  }
}

class ExampleBoundaries : public testing::TestWithParam<const char*> {};

TEST_P(ExampleBoundaries, KeepTheFreeSurfaceSmoothAlongTheLiquidBoundaries) {
  const ScratchDirectory scratch;
  ASSERT_NO_FATAL_FAILURE(run_example(GetParam()));
  expect_smooth_along_liquid_boundaries(0);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleBoundaries, testing::Values("dune"));

// examples/river is left out of the suite above. Where the walls go on in line with its inlet, the velocity across
// the boundary falls at once from the inlet's to none, and the surface dips towards each end and steps down by 7 to
// 9 mm across the end point onto the wall: the gap at the points beside the ends is 5.2 mm at the worst written step,
// 4.5 mm once steady, and the converged flow itself, taken on the example's 5 m spacing, leaves 1.7 mm there, since
// no node at the end can carry the step (docs/validation.md). Inside that, its surface no longer
// alternates from point to point: it did by up to 24 mm in the middle of the inlet (43 mm at the ends), before the
// points beside an inflow took the old surface's gradient element by element (docs/validation.md).
TEST(ExampleRiver, KeepsItsFreeSurfaceFromAlternatingAlongItsInlet) {
  const ScratchDirectory scratch;
  ASSERT_NO_FATAL_FAILURE(run_example("river"));
  expect_smooth_along_liquid_boundaries(1);
}

struct CoupledRiver {
  const char* name;
  double time_step;           ///< s
  int graphic_period;         ///< in steps
  double settled_gap;         ///< m, at the inlet's inner points from 600 s on
  double any_gap;             ///< m, at any written step
  double largest_speed;       ///< m/s, anywhere at any written step
  double depth_weight = 0;    ///< `IMPLICITATION FOR DEPTH`, 0 for the default
  double settled_from = 600;  ///< s
};

class CoupledRiverInlet : public testing::TestWithParam<CoupledRiver> {};

// examples/river solved by the coupled system from its water at rest, the 200 m³/s of its inlet arriving at once,
// written every step but at its own step of 3 s. The surface of the inlet, but its end points and their neighbours,
// keeps within a few mm of the mean of its neighbours once the flow has come in, and the bore of the first steps
// within a few cm. Its points have no momentum equation, the nodal gradients of their neighbours do not see a surface
// that alternates from point to point, and the steady flow kept such an alternation: 11.3, 12.5, 11.6 and 49 mm at
// steps of 3, 10, 30 and 60 s, and 113 to 232 mm in the first steps, before the continuity equation took, on the
// elements of the inflow's points, a flux that pulls on the part of the surface that no plane through each element's
// mean gradient carries. The largest speed is the river's, 2.2 m/s, at 3 and 10 s; the bore's first steps reach
// 2.4 to 2.6 m/s at 20 and 30 s (2.3 and 2.4 before), and at 60 s the wall point beside an end of the inlet 3.35 m/s
// at 300 s (2.5 before).
TEST_P(CoupledRiverInlet, KeepsItsSurfaceFromAlternatingAlongItsInlet) {
  const CoupledRiver& row = GetParam();
  const ScratchDirectory scratch;
  std::ostringstream changes;
  changes << "TREATMENT OF THE LINEAR SYSTEM = 1\nSOLVER = 7\nTIME STEP = " << row.time_step
          << "\nGRAPHIC PERIOD = " << row.graphic_period << "\n";
  if (row.depth_weight > 0) changes << "IMPLICITATION FOR DEPTH = " << row.depth_weight << "\n";
  ASSERT_NO_FATAL_FAILURE(run_example("river", changes.str()));
  const Results results = read_results("Q2DRES", "MOREVAN");
  ASSERT_NEAR(results.times.back(), 1800, 1e-6);
  const std::vector<std::vector<int>> boundaries = liquid_boundaries("Q2DCLI");
  // The inlet is the boundary on x = 0.
  const auto inlet = std::ranges::find_if(boundaries, [&](const std::vector<int>& points) {
    return std::ranges::all_of(points, [&](int point) { return std::abs(results.x[point]) < 1e-6; });
  });
  ASSERT_NE(inlet, boundaries.end());
  double settled = 0, any = 0, speed = 0;
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const auto& fields = results.steps[step];
    const std::vector<double>& surface = fields.at("FREE SURFACE");
    for (std::size_t k = 2; k + 2 < inlet->size(); ++k) {
      const auto at = [&](std::size_t j) { return surface[(*inlet)[j]]; };
      const double gap = std::abs(at(k) - 0.5 * (at(k - 1) + at(k + 1)));
      any = std::max(any, gap);
      if (results.times[step] >= row.settled_from) settled = std::max(settled, gap);
    }
    for (std::size_t point = 0; point < surface.size(); ++point)
      speed = std::max(speed, std::hypot(fields.at("VELOCITY U")[point], fields.at("VELOCITY V")[point]));
  }
  EXPECT_LT(settled, row.settled_gap);
  EXPECT_LT(any, row.any_gap);
  EXPECT_LT(speed, row.largest_speed);
}

// Measured: settled 1.25, 1.59, 4.47 and 28.5 mm; at any written step 1.3, 22.7, 83.4 and 123 mm; speeds 2.18, 2.17,
// 2.55 and 3.35 m/s. At 30 and 60 s, ten and twenty times the example's step, the inflow's arrival rings on past
// 600 s under the default depth weight, which damps less than 1: there the weight of 1 settles by 600 s, and the
// default only over the run's last 600 s.
INSTANTIATE_TEST_SUITE_P(Steps, CoupledRiverInlet,
                         testing::Values(CoupledRiver{"Step3", 3, 100, 0.003, 0.005, 2.5},
                                         CoupledRiver{"Step10", 10, 1, 0.003, 0.04, 2.5},
                                         CoupledRiver{"Step30", 30, 1, 0.006, 0.1, 3.0, 1.0},
                                         CoupledRiver{"Step60", 60, 1, 0.04, 0.15, 3.6, 1.0},
                                         CoupledRiver{"Step30ByDefault", 30, 1, 0.006, 0.1, 3.0, 0, 1200},
                                         CoupledRiver{"Step60ByDefault", 60, 1, 0.04, 0.15, 3.6, 0, 1200}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quirval::test
