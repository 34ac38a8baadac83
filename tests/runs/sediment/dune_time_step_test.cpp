// examples/dune at time steps far above its own, with both treatments of the linear system: up to a step of 10 s
// (Courant number 45 for the waves) the run ends with a dune flume's fields; beyond, it may stop, saying that the bed
// has run away, but never ends correctly with a bed or a flow that no dune flume holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

struct DuneRun {
  double time_step;
  const char* linear_system;
  bool must_end;          ///< whether this row is known to be stable, and so must end correctly
  double duration = 150;  ///< s
};

class LargeDuneSteps : public testing::TestWithParam<DuneRun> {};

// 2 m of water at 1 m/s over a dune 0.25 m high: whatever the step, a run that ends holds depths below 2.5 m,
// speeds below 2 m/s and a bed between its start's 0 and 0.26 m give or take a few centimetres, at every written step.
TEST_P(LargeDuneSteps, EndWithADuneFlumeOrStopSayingTheBedRanAway) {
  const DuneRun row = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(
      "dune", compose("TIME STEP = {}\nDURATION = {}\nGRAPHIC PERIOD = {}\nTREATMENT OF THE LINEAR SYSTEM = {}",
                      row.time_step, row.duration, std::max(1L, std::lround(10 / row.time_step)), row.linear_system));
  if (!outcome.correct()) {
    ASSERT_FALSE(row.must_end) << outcome.tail();
    EXPECT_NE(outcome.status, 0);
    EXPECT_TRUE(outcome.says("THE BED HAS MOVED BY")) << outcome.tail();
    EXPECT_TRUE(outcome.says("MORE THAN THE DEEPEST WATER")) << outcome.tail();
    return;
  }
  const Results results = read_results("Q2DRES", "MOREVAND");
  ASSERT_GE(results.steps.size(), 4U);
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    SCOPED_TRACE(compose("at {} s", results.times[step]));
    const auto& fields = results.steps[step];
    const auto& u = fields.at("VELOCITY U");
    const auto& v = fields.at("VELOCITY V");
    double fastest = 0;
    for (std::size_t point = 0; point < u.size(); ++point) fastest = std::max(fastest, std::hypot(u[point], v[point]));
    EXPECT_LT(std::ranges::max(fields.at("WATER DEPTH")), 2.5);
    EXPECT_LT(fastest, 2.0);
    EXPECT_GT(std::ranges::min(fields.at("BOTTOM")), -0.05);
    EXPECT_LT(std::ranges::max(fields.at("BOTTOM")), 0.3);
  }
}

INSTANTIATE_TEST_SUITE_P(Dune, LargeDuneSteps,
                         testing::Values(DuneRun{2.5, "2", true}, DuneRun{5, "2", true}, DuneRun{10, "2", true},
                                         DuneRun{5, "1", true}, DuneRun{10, "1", true}, DuneRun{80, "2", false, 400}));

}  // namespace
}  // namespace quirval::test
