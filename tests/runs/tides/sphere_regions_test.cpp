// A mesh in longitudes and latitudes across the equator and near a pole, by both families of schemes, and continued
// from its own results: a source raises the sphere's water by what it gives. The cells near the pole are small on the
// sphere, so the finite volumes there keep their Courant number by a variable step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>

#include "frame/format.h"
#include "frame/numerics/mercator.h"
#include "support/cases/flow_case.h"

namespace quirval::test {
namespace {

constexpr double degree = std::numbers::pi / 180.0;
constexpr double radius = mercator_earth_radius;
constexpr double depth = 20.0, discharge = 1e6, duration = 3600.0;

double isometric(double latitude) { return std::log(std::tan(std::numbers::pi / 4.0 + latitude / 2.0)); }

struct Region {
  std::string name;
  double south, north, origin;  ///< degrees
  std::string scheme;
};

class SphereRegion : public testing::TestWithParam<Region> {};

/// 4° of longitude by the latitudes of the region, 20 m deep, on the sphere.
FlowCase sphere_basin(const Region& region) {
  const double south = region.south * degree, north = region.north * degree, west = 0, east = 4 * degree;
  const Triangulation cells = triangulate({.nx = 20,
                                           .ny = 40,
                                           .dx = (east - west) / 20,
                                           .dy = (north - south) / 40,
                                           .x0 = west,
                                           .y0 = south,
                                           .jitter = 0.2,
                                           .random_diagonals = true});
  return {cells, [](double, double) { return -depth; }};
}

/// Steps of 300 s over half an hour, and the source in the middle of the region.
std::string sphere_keywords(const Region& region) {
  const double middle = 0.5 * (region.south + region.north) * degree;
  return compose(
      "SPHERICAL COORDINATES = YES\nSPATIAL PROJECTION TYPE = 3\nLATITUDE OF THE ORIGIN = {}\n"
      "LAW OF BOTTOM FRICTION = 0\nTIME STEP = 300.\nVARIABLE TIME STEP = NO\nDURATION = {}\nGRAPHIC PERIOD = 6\n"
      "GRAPHIC VARIABLES = 'U,V,H'\nMASS BALANCE = YES\nABSCISSAE OF THE SOURCES = {}\nORDINATES OF THE SOURCES = {}\n"
      "DISCHARGES OF THE SOURCES = {}\nCORIOLIS = YES\n",
      region.origin, duration / 2, radius * 2 * degree,
      radius * (isometric(middle) - isometric(region.origin * degree)), discharge);
}

TEST_P(SphereRegion, HoldsTheSpheresWaterAndWhatASourceGivesAcrossARestart) {
  const Region& region = GetParam();
  const double sphere =
      radius * radius * 4 * degree * (std::sin(region.north * degree) - std::sin(region.south * degree)) * depth;
  const FlowCase basin = sphere_basin(region);
  const std::string common = sphere_keywords(region);
  const Outcome first = basin.run(common + region.scheme + "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\n");
  ASSERT_TRUE(first.correct()) << first.tail();
  EXPECT_NEAR(first.value_after("INITIAL VOLUME              :") / sphere, 1.0, 1e-4);
  const double halfway = first.value_after("FINAL VOLUME                :");
  EXPECT_NEAR((halfway - first.value_after("INITIAL VOLUME              :")) / (discharge * duration / 2), 1, 1e-6);
  std::filesystem::rename("Q2DRES", "Q2DPRE");
  const Outcome second =
      basin.run(common + region.scheme + "COMPUTATION CONTINUED = YES\nPREVIOUS COMPUTATION FILE = 'Q2DPRE'\n");
  ASSERT_TRUE(second.correct()) << second.tail();
  EXPECT_NEAR(second.value_after("INITIAL VOLUME              :") / halfway, 1, 1e-9);
  EXPECT_NEAR((second.value_after("FINAL VOLUME                :") - halfway) / (discharge * duration / 2), 1, 1e-6);
}

const std::string elements = "TREATMENT OF THE LINEAR SYSTEM = 2\n";
const std::string volumes = "EQUATIONS = 'SAINT-VENANT FV'\nFINITE VOLUME SCHEME = 5\n";
const std::string variable = volumes + "VARIABLE TIME STEP = YES\n";
INSTANTIATE_TEST_SUITE_P(Regions, SphereRegion,
                         testing::Values(Region{"EquatorElements", -4, 4, 0, elements},
                                         Region{"EquatorVolumes", -4, 4, 0, volumes},
                                         Region{"NorthElements", 70, 78, 0, elements},
                                         Region{"NorthVolumes", 70, 78, 74, variable},
                                         Region{"SouthElements", -60, -52, -10, elements}),
                         [](const testing::TestParamInfo<Region>& row) { return row.param.name; });

// The same cells near the pole by the same 300 s, but fixed: a Courant number of 15 to 18. HLLC's water grew to 3844
// times what the source gives, the first-order kinetic scheme's to 283 times, and Roe's depths fell to -3e7 m, and all
// three ended correctly. Each run stops at the first depth that the step takes below zero, before its first record.
TEST(SphereRegionFixedStep, StopsWhereTheStepTakesADepthBelowZero) {
  for (const auto& [scheme, stop] : {std::pair{5, 600}, std::pair{0, 300}, std::pair{1, 1200}}) {
    SCOPED_TRACE(scheme);
    const Region region{"NorthVolumes", 70, 78, 74, volumes + compose("FINITE VOLUME SCHEME = {}\n", scheme)};
    const FlowCase basin = sphere_basin(region);
    const Outcome outcome =
        basin.run(sphere_keywords(region) + region.scheme + "INITIAL CONDITIONS = 'CONSTANT ELEVATION'\n");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(
        outcome.says(compose("VOLFIN: THE FIXED TIME-STEP 300 S IS TOO LONG FOR THE EXPLICIT SCHEME:\n AT {} S", stop)))
        << outcome.tail();
    EXPECT_GT(outcome.value_after("ITS COURANT NUMBER REACHES"), 10.0);
    const Results results = read_results();
    ASSERT_EQ(results.times.size(), 1u);
    for (const double h : results.last("WATER DEPTH")) EXPECT_EQ(h, depth);
  }
}

}  // namespace
}  // namespace quirval::test
