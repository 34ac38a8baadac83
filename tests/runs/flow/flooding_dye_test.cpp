// A rising tide floods a beach that holds a dye of 1 g/L and brings in more of it: the dye stays 1 wherever the water
// goes, whatever the treatment of the flats, and its balance closes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

struct Flats {
  int option;
  const char* advection;  ///< of the velocity, the depth, the tracer and k-ε
  double lost;            ///< the share of the dye that its balance may miss; 0 where it is not held
};

class FloodingDye : public testing::TestWithParam<Flats> {};

/// A beach 200 m by 60 m on a slope of 1 in 50, whose side x = 0 holds the sea's level with the codes `sea`.
FlowCase beach(BoundaryCodes sea) {
  return {
      triangulate({.nx = 20, .ny = 6, .dx = 10, .dy = 10, .jitter = 0.2, .shuffle = true, .random_diagonals = true}),
      [](double x, double) { return -2.0 + x / 50; }, [=](double x, double) { return x == 0 ? sea : wall_codes; }};
}

TEST_P(FloodingDye, StaysWhatTheWaterBrings) {
  const FlowCase flooded = beach(level_codes);
  const Outcome outcome = flooded.run(compose(
      "TIME STEP = 2.\nDURATION = 600.\nGRAPHIC PERIOD = 50\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\n"
      "INITIAL ELEVATION = -1.\nPRESCRIBED ELEVATIONS = 1.5\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\n"
      "TIDAL FLATS OPTION = {}\nMASS BALANCE = YES\nNUMBER OF TRACERS = 1\n"
      "NAMES OF THE TRACERS = 'DYE             G/L'\nINITIAL VALUES OF THE TRACERS = 1.\n"
      "PRESCRIBED TRACER VALUES = 1.\nGRAPHIC VARIABLES = 'U,V,H,T1'\nTYPE OF ADVECTION = {}\n",
      GetParam().option, GetParam().advection));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const Results results = read_results();
  for (std::size_t step = 0; step < results.steps.size(); ++step) {
    const auto& depth = results.steps[step].at("WATER DEPTH");
    const auto& dye = results.steps[step].at("DYE");
    for (std::size_t i = 0; i < depth.size(); ++i) {
      if (depth[i] > 1e-3) {
        ASSERT_NEAR(dye[i], 1.0, 1e-6) << "point " << i << " at " << results.times[step] << " s";
      }
    }
  }
  if (GetParam().lost == 0.0) return;
  const double final_quantity = outcome.value_after("FINAL QUANTITY                    :");
  EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST               :")), GetParam().lost * final_quantity);
}

// With masked elements the balance counted the dye only on the elements that were not masked, while the water's
// balance counts all the water at each point: it missed 0.32 % of the dye, with every scheme.
INSTANTIATE_TEST_SUITE_P(TidalFlatsOptions, FloodingDye,
                         testing::Values(Flats{1, "1;5;1;1", 1e-3}, Flats{2, "1;5;1;1", 1e-6},
                                         Flats{3, "1;5;1;1", 1e-3}, Flats{2, "1;5;14;1", 1e-6}),
                         [](const auto& row) {
                           const std::string advection = row.param.advection;
                           return compose("Option{}Scheme{}", row.param.option,
                                          advection.substr(4, advection.rfind(';') - 4));
                         });

/// The tidal-flat option and the edge scheme of the tracer.
class DyeOfTheTide : public testing::TestWithParam<std::tuple<int, int>> {};

// The sea brings a dye of 1 g/L onto a clean beach. The edge schemes conserve it whatever the treatment of the flats.
// With masked elements they took the water of the masked ones to move too, where the continuity equation leaves it
// still: the dye they carried stood in up to 3 m³ more water at a point than the flow's, and its balance was 2.2e-4
// of what entered off.
TEST_P(DyeOfTheTide, KeepsItsBalance) {
  const auto [option, scheme] = GetParam();
  const FlowCase flooded = beach({5, 4, 4, 5});
  const Outcome outcome = flooded.run(compose(
      "TIME STEP = 2.\nDURATION = 600.\nINITIAL CONDITIONS = 'CONSTANT ELEVATION'\nINITIAL ELEVATION = -1.\n"
      "PRESCRIBED ELEVATIONS = 1.5\nLAW OF BOTTOM FRICTION = 3\nFRICTION COEFFICIENT = 40.\nTIDAL FLATS OPTION = {}\n"
      "NUMBER OF TRACERS = 1\nNAMES OF THE TRACERS = 'DYE             G/L'\nPRESCRIBED TRACER VALUES = 1.\n"
      "IMPOSE TRACERS AFTER ADVECTION = 0\nTYPE OF ADVECTION = 1;5;{};1\n",
      option, scheme));
  ASSERT_TRUE(outcome.correct()) << outcome.tail();
  const double entered = outcome.value_after("QUANTITY ENTERED THROUGH LIQ. BND.:");
  EXPECT_GT(entered, 1e4);
  EXPECT_LT(std::abs(outcome.value_after("TOTAL QUANTITY LOST               :")), 1e-6 * entered);
}

INSTANTIATE_TEST_SUITE_P(TidalFlatsOptions, DyeOfTheTide,
                         testing::Combine(testing::Values(1, 2, 3), testing::Values(13, 14)), [](const auto& row) {
                           return compose("Option{}Scheme{}", std::get<0>(row.param), std::get<1>(row.param));
                         });

}  // namespace
}  // namespace quirval::test
