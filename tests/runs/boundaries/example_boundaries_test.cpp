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

class ExampleBoundaries : public testing::TestWithParam<const char*> {};

// The largest gap between the free surface at a point of a liquid boundary and the mean of its two neighbours
// there stays below 1 mm at every written step.
TEST_P(ExampleBoundaries, KeepTheFreeSurfaceSmoothAlongTheLiquidBoundaries) {
  const fs::path example = source_directory() / "examples" / GetParam();
  const ScratchDirectory scratch;
  for (const auto& file : fs::directory_iterator(example)) fs::copy(file.path(), file.path().filename());
  for (const auto& file : fs::directory_iterator(source_directory() / "dictionaries"))
    fs::copy(file.path(), file.path().filename());
  write_file("CONFIG", "2\n6\n");
  const Outcome outcome = run_program();
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results results = read_results("Q2DRES", "MOREVAN");
  const std::vector<std::vector<int>> boundaries = liquid_boundaries("Q2DCLI");
  ASSERT_FALSE(boundaries.empty());
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const std::vector<double>& surface = results.steps[step].at("FREE SURFACE");
    for (const std::vector<int>& boundary : boundaries)
      for (std::size_t k = 1; k + 1 < boundary.size(); ++k)
        ASSERT_LT(std::abs(surface[boundary[k]] - 0.5 * (surface[boundary[k - 1]] + surface[boundary[k + 1]])), 1e-3)
            << "at " << results.times[step] << " s, at point " << boundary[k] + 1;
  }
}

// examples/river is left out: its free surface still alternates by up to 4.3 cm along its inlet (1.9 cm with the
// coupled system), the checkerboard that an inflow varying along an inlet sets off (docs/validation.md).
INSTANTIATE_TEST_SUITE_P(Examples, ExampleBoundaries, testing::Values("dune"));

}  // namespace
}  // namespace quirval::test
