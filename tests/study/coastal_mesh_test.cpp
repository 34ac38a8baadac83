/*
 * Checks the coastal study's mesh hooks on small arrays whose results can be worked out by hand.
 * The projection hook turns longitudes and latitudes into metres in the same vectors, and
 * coastal_degrees undoes it, so the order of calls decides which unit a vector holds. The friction
 * hook derives friction from the bottom level, and a default-built MeshHooks serves as the
 * contrast.
 */
#include "study/coastal_mesh.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/listing_capture.h"

namespace quirval::test {
namespace {

TEST(CoastalMesh, ProjectsDegreesAndRefusesMetres) {
  std::vector<double> x{1.0, 0.0}, y{48.1666, 48.1676};
  coastal_mesh_hooks().corrxy(x, y);
  EXPECT_NEAR(x[0], 111317.09970673334, 1e-6);
  EXPECT_NEAR(y[0], 0.0, 1e-6);
  EXPECT_NEAR(y[1], 111.317 / 0.66696, 0.01);  // a thousandth of a degree, over the cosine of the latitude
  // x and y now hold metres. The first latitude became about 0, which still passes as degrees, but
  // the second became about 166.9, beyond any latitude, so the stop names point 2, counted from 1.
  EXPECT_TRUE(stops_with("POINT 2 HAS THE LATITUDE", [&] { coastal_mesh_hooks().corrxy(x, y); }));
}

TEST(CoastalMesh, ReturnsToTheSameDegrees) {
  const std::vector<double> longitudes{-4.5, 0.0, 151.2}, latitudes{48.3, 0.0, -33.9};
  std::vector<double> x = longitudes, y = latitudes;
  coastal_mesh_hooks().corrxy(x, y);
  coastal_degrees(x, y);
  for (std::size_t point = 0; point < x.size(); ++point) {
    EXPECT_NEAR(x[point], longitudes[point], 1e-11);
    EXPECT_NEAR(y[point], latitudes[point], 1e-11);
  }
}

TEST(CoastalMesh, FrictionFollowsTheDepthWhileTheNeutralHookLeavesIt) {
  // The expected values fit one unit of friction per metre between -40 and -65, constant outside:
  // -50 gives 65 + 10 = 75.
  const std::vector<double> bottom{10, -40, -50, -65, -100}, expected{65, 65, 75, 90, 90};
  std::vector<double> friction(5);
  const ListingCapture listing;
  coastal_mesh_hooks().strche(bottom, friction);
  EXPECT_EQ(friction, expected);
  // Has to come before the neutral hook runs, because the capture keeps collecting and that hook
  // does write a message.
  EXPECT_EQ(listing.text(), "");

  MeshHooks{}.strche(std::vector<double>(5), friction);
  EXPECT_EQ(friction, expected);
  EXPECT_TRUE(listing.contains("NO MODIFICATION OF FRICTION"));
}

}  // namespace
}  // namespace quirval::test
