// A steady wind over deep water, from a coast at x = 0 where the sea is calm: the growth with fetch that measurements
// give, and free sides that behave as more of the same sea.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "frame/format.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double gravity = 9.81;  // m/s²
constexpr double wind = 10.0;     // m/s, along x
constexpr double width = 6'000.0;

/// Significant height at fetch x, m: E* = 5.2e-7 X*^0.9, with E* = g² m0 / U⁴ and X* = g x / U² (Kahma and Calkoen,
/// 1992, all their data together), and Hm0 = 4 √m0.
double fetch_limited_height(double fetch) {
  const double energy =
      5.2e-7 * std::pow(gravity * fetch / (wind * wind), 0.9) * std::pow(wind, 4) / (gravity * gravity);
  return 4.0 * std::sqrt(energy);
}

struct Sea {
  const char* name;
  int side_type;  ///< of the spectrum along y = 0, y = width and at the east end
  Rectangle mesh;
};

class WindSea : public testing::TestWithParam<Sea> {};

TEST_P(WindSea, GrowsWithFetchAndAFreeSideIsMoreOfTheSameSea) {
  const Sea& sea = GetParam();
  const FlowCase flow(triangulate(sea.mesh), [](double, double) { return -100.0; });
  std::filesystem::copy("Q2DGEO", "ODKGEO");
  std::string lines;
  const Triangulation& points = flow.triangulation();
  for (int number = 0; const int point : boundary_points(points))
    lines += compose("{} 4 4 0 0 0 0 4 0 0 0 {} {}\n", points.x[point] == 0.0 ? 5 : sea.side_type, point + 1, ++number);
  write_file("ODKCLI", lines);
  write_file("ODKCAS", compose("GEOMETRY FILE FORMAT = 'MOREVAND'\nRESULTS FILE FORMAT = 'MOREVAND'\n"
                               "WAVE TIME STEP = 300.\nNUMBER OF WAVE STEPS = 30\nGRAPHIC PRINTOUT PERIOD = 6\n"
                               "GRAPHIC VARIABLES = 'HM0'\nNPLAN = 24\nFREQUENCY COUNT = 24\nMIN FREQUENCY = 0.05\n"
                               "FREQUENCY RATIO = 1.13\nWIND = YES\nUNIFORM WIND X = {}\nSOURCE TERMS = YES\n"
                               "SVENT = 1\nWHITECAPPING OPTION = 1\nQUADRUPLET OPTION = 1\nLINEAR GROWTH OPTION = 1\n",
                               wind));
  const Outcome outcome = flow.run(
      "TIME STEP = 60.\nNUMBER OF TIME STEPS = 150\nINITIAL CONDITIONS = 'ZERO ELEVATION'\n"
      "LAW OF BOTTOM FRICTION = 0\nCOUPLING WITH = 'ONDRAKE'\nWAVE COUPLING PERIOD = 5\n");
  ASSERT_TRUE(outcome.correct()) << outcome.tail();

  const Results waves = read_results("ODKRES");
  const auto nearest = [&](double x, double y) {
    std::size_t best = 0;
    for (std::size_t k = 0; k < waves.x.size(); ++k)
      if (std::hypot(waves.x[k] - x, waves.y[k] - y) < std::hypot(waves.x[best] - x, waves.y[best] - y)) best = k;
    return best;
  };
  for (const double fetch : {2000.0, 3000.0, 5000.0}) {
    SCOPED_TRACE(compose("fetch {} m", fetch));
    const std::size_t centre = nearest(fetch, width / 2), side = nearest(fetch, 0.0), other = nearest(fetch, width);
    const std::vector<double>& height = waves.last("WAVE HEIGHT HM0");
    EXPECT_NEAR(height[centre] / fetch_limited_height(waves.x[centre]), 1.0, 0.1);
    for (std::size_t step = 1; step < waves.steps.size(); ++step) {
      const std::vector<double>& then = waves.steps[step].at("WAVE HEIGHT HM0");
      EXPECT_NEAR(then[side] / then[centre], 1.0, 0.1) << "at " << waves.times[step] << " s";
      EXPECT_NEAR(then[other] / then[centre], 1.0, 0.1) << "at " << waves.times[step] << " s";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, WindSea,
    testing::Values(
        Sea{"Regular", 4, {.nx = 16, .ny = 12, .dx = 500, .dy = 500}},
        Sea{"Irregular",
            4,
            {.nx = 16, .ny = 12, .dx = 500, .dy = 500, .jitter = 0.2, .shuffle = true, .random_diagonals = true}}),
    [](const auto& sea) { return std::string(sea.param.name); });

}  // namespace
}  // namespace quirval::test
