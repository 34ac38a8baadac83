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

/// Runs the example in the scratch directory with its own keywords.
void run_example(const char* name) {
  const fs::path example = source_directory() / "examples" / name;
  for (const auto& file : fs::directory_iterator(example)) fs::copy(file.path(), file.path().filename());
  for (const auto& file : fs::directory_iterator(source_directory() / "dictionaries"))
    fs::copy(file.path(), file.path().filename());
  write_file("CONFIG", "2\n6\n");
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

}  // namespace
}  // namespace quirval::test
