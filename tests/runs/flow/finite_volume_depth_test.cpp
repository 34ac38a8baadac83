// The examples that dry by finite volumes, written at every step: no depth below zero, and all the water kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

struct DryingRun {
  const char* example;
  std::string steering;
};

class FiniteVolumeDepth : public testing::TestWithParam<DryingRun> {};

TEST_P(FiniteVolumeDepth, StaysAtOrAboveZeroAndTheWaterBalanceCloses) {
  const auto& [example, steering] = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(example, steering + "GRAPHIC PERIOD = 1\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  double lowest = std::numeric_limits<double>::infinity();
  double lowest_time = 0.0;
  for (std::size_t k = 0; k < results.steps.size(); ++k) {
    const std::vector<double>& h = results.steps[k].at("WATER DEPTH");
    const double here = *std::ranges::min_element(h);
    if (here < lowest) {
      lowest = here;
      lowest_time = results.times[k];
    }
  }
  EXPECT_GE(lowest, 0.0) << "at " << lowest_time << " s";
  EXPECT_GT(results.steps.size(), 500U);  // every step is written
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-12);
}

// Roe's scheme drew water over the edge of the knoll from points that held none, through the waves of the bottom: the
// dam break went to -2.8 cm there, and its balance closed on the negative depths.
INSTANTIATE_TEST_SUITE_P(Roe, FiniteVolumeDepth, testing::Values(DryingRun{"dam-break", "FINITE VOLUME SCHEME = 0\n"}),
                         [](const auto& row) {
                           std::string name = row.param.example;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace quirval::test
