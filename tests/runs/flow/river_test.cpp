// examples/river as users vary it: the weak form of the characteristics, and each scheme of its dye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

TEST(River, TheWeakCharacteristicsKeepTheSpeedOfTheRiver) {
  const ScratchDirectory scratch;
  const Outcome outcome = run_example("river", "CHARACTERISTICS OPTION = 2\nGRAPHIC PERIOD = 20");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  // The flow runs at a little more than 1 m/s and settles within 20 minutes; the strong form then peaks at 2.02 m/s.
  int settled = 0;
  for (std::size_t k = 0; k < results.steps.size(); ++k) {
    if (results.times[k] < 1200) continue;
    ++settled;
    const auto& u = results.steps[k].at("VELOCITY U");
    const auto& v = results.steps[k].at("VELOCITY V");
    double fastest = 0;
    for (std::size_t i = 0; i < u.size(); ++i) fastest = std::max(fastest, std::hypot(u[i], v[i]));
    EXPECT_LT(fastest, 2.1) << "at " << results.times[k] << " s";
  }
  EXPECT_GE(settled, 10);
}

TEST(River, EachSchemeOfTheDyeDoesWhatTheGuideSays) {
  const std::string shorter = "DURATION = 600.\n";
  // Conservative, on drying banks too.
  for (const int scheme : {13, 14}) {
    SCOPED_TRACE(scheme);
    const ScratchDirectory scratch;
    const Outcome outcome = run_example("river", shorter + compose("TYPE OF ADVECTION = 1;5;{};1", scheme));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_GT(outcome.value_after("QUANTITY CREATED BY SOURCE TERM   :"), 5999);
    EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-12);
  }
  // Conservative while all is wet, as in the river 3.6 m higher; they stop, and say so, as its banks dry.
  const std::string wet_banks = "INITIAL ELEVATION = 6.\nPRESCRIBED ELEVATIONS = 6. ; 0.\n";
  for (const int scheme : {3, 4, 5}) {
    SCOPED_TRACE(scheme);
    const std::string type = compose("TYPE OF ADVECTION = 1;5;{};1", scheme);
    const ScratchDirectory scratch;
    const Outcome wet = run_example("river", shorter + wet_banks + type);
    ASSERT_TRUE(wet.correct()) << wet.tail();
    EXPECT_GT(wet.value_after("QUANTITY CREATED BY SOURCE TERM   :"), 5999);
    EXPECT_LT(std::abs(wet.value_after("RELATIVE ERROR                    :")), 1e-12);
    const Outcome drying = run_example("river", shorter + type);
    EXPECT_NE(drying.status, 0);
    EXPECT_TRUE(drying.says("SUB-ITERATIONS REQUIRED FOR THE")) << drying.tail();
  }
  // Not conservative: the balance shows what they lose or make.
  for (const int scheme : {1, 2, 6, 7}) {
    SCOPED_TRACE(scheme);
    const ScratchDirectory scratch;
    const Outcome outcome = run_example("river", shorter + compose("TYPE OF ADVECTION = 1;5;{};1", scheme));
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_GT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-3);
  }
}

}  // namespace
}  // namespace quirval::test
