/*
 * Checks the search for the best friction apart from any flow model. A parabola with its minimum
 * at K = 40 stands in for the direct and adjoint runs, so each iterate can be worked out by hand,
 * and it records what the search visits. The later tests take the pieces alone: the descent
 * direction, the interpolated step, the bounds on the parameters and the passage between zones and
 * points.
 */
#include "hydro/estimation/search.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame/text/text_input.h"
#include "hydro/estimation/descent.h"
#include "hydro/estimation/zones.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace hydro;

/// J = (K − 40)² + floor, with the values of K at which the iterations start.
struct Parabola {
  // The least cost that can be reached. Since the gradient method's step grows with the cost, a
  // large floor makes it overshoot.
  double floor = 0.0;
  double last = 0.0;
  int runs = 0;
  std::vector<double> visited = {};
  // These functions hold `this`, so a copy of a Parabola would still run and record into the first
  // one. The tests build each in place.
  SearchProblem problem{
      .direct_run =
          [this](ParameterSet& set) {
            ++runs;
            last = set[0];
            return Misfit{.cost = (last - 40.0) * (last - 40.0) + floor, .errh = 1.0};
          },
      .adjoint_run = [this] { return ParameterSet{2.0 * (last - 40.0)}; },
      .friction_of_point_10 = [](const ParameterSet& set) { return set[0]; },
      .record = [this](int, double, const Misfit&, const ParameterSet& set) { visited.push_back(set[0]); }};
};

TEST(Search, TheGradientMethodHalvesTheErrorUntilTheToleranceOrTheLimit) {
  const ListingCapture listing;
  Parabola found;
  // At 56 the cost is 256 and the gradient 32. The step 256 / 32² = 0.25 moves K by 8, to 48, and
  // the error halves likewise each time. The search ends at 42, where 4 / 256 = 0.016 falls below
  // 0.02.
  descend(found.problem, {.tolerances = {0, 0, 0, 0.02}}, {56.0});
  EXPECT_EQ(found.visited, (std::vector{56.0, 48.0, 44.0, 42.0}));
  EXPECT_TRUE(listing.contains("SOLUTION FOUND IN   4 ITERATIONS"));

  Parabola spent;
  // The set returned is the one updated after the second iteration: 56, 48, then 44.
  EXPECT_EQ(descend(spent.problem, {.max_iterations = 2}, {56.0})[0], 44.0);
  EXPECT_TRUE(listing.contains("SOLUTION NOT FOUND AFTER      2 ITERATIONS"));
}

TEST(Search, InterpolationLandsOnTheMinimumAtOnce) {
  const ListingCapture listing;
  Parabola parabola;
  EXPECT_NEAR(descend(parabola.problem, {.identification_method = IdentificationMethod::interpolation}, {53.0})[0],
              40.0, 1e-12);
  // The cost is exactly quadratic, so the parabola through three runs gives the true minimum and
  // the fourth run is already there.
  EXPECT_EQ(parabola.runs, 4);
}

TEST(Search, ARiseOfTheCostGoesBackUnlessABoundActed) {
  const ListingCapture listing;
  Parabola overshot{.floor = 19.0};
  // At 41 the cost is 20 and the gradient 2, so K moves by 20 / 2 = 10, to 31. There the cost is
  // 81 + 19 = 100, a rise, and the search returns to 41.
  EXPECT_EQ(descend(overshot.problem, {}, {41.0})[0], 41.0);
  EXPECT_EQ(overshot.visited, (std::vector{41.0, 31.0}));
  EXPECT_TRUE(listing.contains("COST FUNCTION INCREASES : STOP\n COST FUNCTION = 20 "));
  EXPECT_TRUE(
      listing.contains(" STRICKLER OF POINT 10 : 41\n SOLUTION NOT FOUND AFTER      2 ITERATIONS\n"
                       " PRECISION  :   0.1000000E-02 JCOUTN/JCOUT1 :    1.000000    \n"))
      << listing.text();
  EXPECT_EQ(overshot.last, 41.0);  // the last run, whose results stay, is that of the estimate

  // Here the step is 200 / 2 = 100 and would lead to -59, which the lower bound turns into 1. The
  // cost rises there too, yet a third visit follows.
  Parabola clipped{.floor = 199.0};
  descend(clipped.problem, {.max_iterations = 2}, {41.0});
  ASSERT_EQ(clipped.visited.size(), 3U);
  EXPECT_EQ(clipped.visited[1], 1.0);
}

TEST(Search, AListOfTestsIsRunInOrder) {
  const ListingCapture listing;
  Parabola parabola;
  const auto run = [&](const char* text) {
    TextInput list("Q2DFO1", text);
    return run_list_of_tests(parabola.problem, list, 2);
  };
  // The second value of a test may stand on the next line, and blank lines end the list.
  EXPECT_EQ(run("heading\n1 30 7\n2 45\n8\n\n"), (ParameterSet{45.0, 8.0}));
  EXPECT_EQ(parabola.visited, (std::vector{30.0, 45.0}));
  // Tests must be numbered in sequence: 3 comes where 2 is due. The next two lists stop as well,
  // one short of a value and one without a test.
  EXPECT_TRUE(stops_with("PB. IN LIST OF TESTS AT ITER= 3", [&] { run("heading\n1 30 7\n3 45 8\n"); }));
  EXPECT_TRUE(stops_with("Q2DFO1", [&] { run("heading\n1 30 7\n2 45\n"); }));
  EXPECT_TRUE(stops_with("Q2DFO1", [&] { run("heading\n"); }));
}

TEST(Descent, TheConjugateDirectionIsThatOfFletcherAndReeves) {
  Descent descent{.desc = {2.0, 0.0}};
  // The factor is |g|² / |g old|² = 1 / 4, so the direction is (0, 1) + (2, 0) / 4. The step is
  // minus the cost over the product of gradient and direction, -3 / 1.
  metgra(descent, std::vector{0.0, 1.0}, std::vector{2.0, 0.0}, 3.0, true);
  EXPECT_EQ(descent.desc, (std::vector{0.5, 1.0}));
  EXPECT_EQ(descent.rho, -3.0);
  EXPECT_TRUE(stops_with("GRADIENT TOO SMALL", [&] { metgra(descent, std::vector{0.0, 1e-7}, {}, 3.0, false); }));
}

TEST(Descent, InterpolationAndUpdateKeepToTheirLimits) {
  const ListingCapture listing;
  // The minimum lies at -10, but the step is held to twice the farther trial, 2 * -2.
  EXPECT_EQ(interpol(100.0, {-2.0, 64.0}, {-1.0, 81.0}), -4.0);  // (ρ + 10)²
  EXPECT_TRUE(listing.contains("LIMIT VALUE OF RHO"));
  // Three equal costs have no curvature, so there is no minimum to step to.
  EXPECT_TRUE(stops_with("COEFFICIENT A LESS THAN ZERO", [] { interpol(1.0, {-2.0, 1.0}, {-1.0, 1.0}); }));

  const std::vector start{2.0, 99.0}, direction{1.0, -1.0};
  std::vector<double> set(2);
  // A step of -1 gives (1, 100), exactly on both bounds, which does not count as clipped. A step
  // of -5 gives (-3, 104), which is brought back to them.
  EXPECT_FALSE(update_estimated_set(set, start, direction, -1.0));
  EXPECT_TRUE(update_estimated_set(set, start, direction, -5.0));
  EXPECT_EQ(set, (std::vector{1.0, 100.0}));
}

TEST(Zones, PointsOutsideEveryZoneTakeNoPart) {
  Zones zones{.nzone = 2, .zone = {0, 1, no_zone, 0, 2}};
  std::vector values{10.0, 5.0, 7.0, 20.0, 9.0};
  // Zone 0 has points 0 and 3, whose mean (10 + 20) / 2 goes back to both. The point outside the
  // zones keeps its 7.
  zone_values_to_nodes(values, node_values_to_zones(values, zones), zones);
  EXPECT_EQ(values, (std::vector{15.0, 5.0, 7.0, 15.0, 9.0}));
  zones.nzone = 4;
  EXPECT_TRUE(stops_with("ZONE 4 HAS NO POINT", [&] { node_values_to_zones(values, zones); }));
}

}  // namespace
}  // namespace quirval::test
