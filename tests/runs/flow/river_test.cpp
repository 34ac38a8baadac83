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

/// What the guide says of a tracer scheme on the dye of the river.
enum class Promise { conserves, conserves_while_wet, shows_its_loss };

struct DyeScheme {
  int scheme;
  Promise promise;
};

class RiverDye : public testing::TestWithParam<DyeScheme> {};

TEST_P(RiverDye, DoesWhatTheGuideSays) {
  const auto [scheme, promise] = GetParam();
  const std::string steering = compose("DURATION = 600.\nTYPE OF ADVECTION = 1;5;{};1\n", scheme);
  const ScratchDirectory scratch;
  if (promise == Promise::shows_its_loss) {
    const Outcome outcome = run_example("river", steering);
    ASSERT_TRUE(outcome.correct()) << outcome.tail();
    EXPECT_GT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-3);
    return;
  }
  // Those that conserve only while all is wet do so in the river 3.6 m higher, and stop, and say so, as its banks dry.
  const Outcome outcome =
      run_example("river", steering + (promise == Promise::conserves_while_wet
                                           ? "INITIAL ELEVATION = 6.\nPRESCRIBED ELEVATIONS = 6. ; 0.\n"
                                           : ""));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_GT(outcome.value_after("QUANTITY CREATED BY SOURCE TERM   :"), 5999);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR                    :")), 1e-12);
  if (promise != Promise::conserves_while_wet) return;
  const Outcome drying = run_example("river", steering);
  EXPECT_NE(drying.status, 0);
  EXPECT_TRUE(drying.says("CROSS LAND THAT DRIES: CHOOSE 13 OR 14")) << drying.tail();
}

INSTANTIATE_TEST_SUITE_P(Schemes, RiverDye,
                         testing::Values(DyeScheme{13, Promise::conserves}, DyeScheme{14, Promise::conserves},
                                         DyeScheme{3, Promise::conserves_while_wet},
                                         DyeScheme{4, Promise::conserves_while_wet},
                                         DyeScheme{5, Promise::conserves_while_wet},
                                         DyeScheme{1, Promise::shows_its_loss}, DyeScheme{2, Promise::shows_its_loss},
                                         DyeScheme{6, Promise::shows_its_loss}, DyeScheme{7, Promise::shows_its_loss}),
                         [](const auto& row) { return compose("Scheme{}", row.param.scheme); });

}  // namespace
}  // namespace quirval::test
