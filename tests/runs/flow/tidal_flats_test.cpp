// Drying and flooding keep the water: every treatment of tidal flats, over a whole tide of examples/estuary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <vector>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

/// Each number that follows `label` in the listing, or follows `then` after it.
std::vector<double> numbers_after(const std::string& listing, std::string_view label, std::string_view then = {}) {
  std::vector<double> numbers;
  for (std::size_t at = listing.find(label); at != std::string::npos; at = listing.find(label, at + 1)) {
    std::size_t start = at + label.size();
    if (!then.empty()) start = listing.find(then, start) + then.size();
    numbers.push_back(std::stod(listing.substr(start, 40)));
  }
  return numbers;
}

/// The largest error of the water balance since the start, over the volume, at any step that the listing shows. It
/// sums the listed errors of the steps, each of which is the step's loss over the volume of that step.
double worst_cumulated_error(const std::string& listing) {
  const std::vector<double> volumes = numbers_after(listing, "VOLUME IN THE DOMAIN :");
  const std::vector<double> errors = numbers_after(listing, "RELATIVE ERROR IN VOLUME AT T =", " S :");
  EXPECT_EQ(volumes.size(), errors.size());
  EXPECT_GT(errors.size(), 1000u);
  double lost = 0.0, worst = 0.0;
  for (std::size_t k = 0; k < std::min(volumes.size(), errors.size()); ++k) {
    lost += errors[k] * volumes[k];
    worst = std::max(worst, std::abs(lost) / volumes[k]);
  }
  return worst;
}

// The linear solve leaves its residual in the continuity equation, and that is water: at the example's accuracy,
// 1e-10, it comes to 1.3e-12 of the volume over the tide wherever the depth is the solver's own. The rows solve to
// 1e-12, so that what is measured is the treatment of the flats.
/// The tidal-flat option (corrected gradients, masked dry elements, porosity) and the treatment of negative depths.
class TidalFlats : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(TidalFlats, KeepTheWaterOfAWholeTide) {
  const auto [option, treatment] = GetParam();
  const ScratchDirectory scratch;
  const Outcome outcome = run_example(
      "estuary", compose("TIDAL FLATS OPTION = {}\nTREATMENT OF NEGATIVE DEPTHS = {}\n", option, treatment) +
                     "LISTING PERIOD = 1\nGRAPHIC PERIOD = 1500\nSOLVER ACCURACY = 1.E-12");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  EXPECT_LT(worst_cumulated_error(outcome.listing), 1e-12);
  EXPECT_LT(std::abs(outcome.value_after("RELATIVE ERROR CUMULATED ON VOLUME:")), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Estuary, TidalFlats, testing::Combine(testing::Values(1, 2, 3), testing::Values(0, 1, 2)),
                         [](const auto& row) {
                           return compose("Option{}Treatment{}", std::get<0>(row.param), std::get<1>(row.param));
                         });

}  // namespace
}  // namespace quirval::test
