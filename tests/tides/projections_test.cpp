/*
 * Converts single points from each supported coordinate system to longitude and latitude, and
 * compares them with known positions. A round trip through the Mercator projection and the stops
 * on unusable systems or points complete the tests, all of them by way of position.
 */
#include "tides/projections.h"

#include "frame/numerics/constants.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using namespace tides;
using enum GeoSystem;

// The conversion works on whole arrays, so one point is passed as two vectors of length 1.
LonLat position(const CoordinateSystem& system, double x, double y) {
  return tpxo_to_lonlat(std::vector{x}, std::vector{y}, system).front();
}

TEST(Projections, AgreeWithAGeodeticLibrary) {
  const struct {
    CoordinateSystem system;
    double x, y, longitude, latitude;
  } cases[] = {
      {{utm_north, 31}, 600000, 5000000, 4.2720329603, 45.1463928762},
      {{utm_north, 31}, 800000, 8500000, 14.4304370311, 76.3193194922},
      {{utm_south, 56}, 334000, 6252000, 151.2055146869, -33.8592617045},
      {{mercator, -1, {.latitude = 48, .longitude = -4}}, 100000, 200000, -3.1005372133, 49.1896958044},
      {{lambert, 1}, 300000, 200000, -1.8013654166, 49.4258091893},
      {{lambert, 2}, 300000, 250000, -1.6234192488, 47.1817311719},
      {{lambert, 3}, 850000, 110000, 5.4156556225, 43.2478231537},
      {{lambert, 4}, 550000, 200000, 8.9896028499, 42.0993644073},
      {{lambert, 22}, 100000, 2400000, -4.4231216434, 48.4052244155},
      // One degree of a meridian, 111177.47 m, due north: 50° to the left of the x axis.
      {{user_defined}, 111177.4733520388 * 0.6427876096865, 111177.4733520388 * 0.7660444431190, 0.0, 52.5},
  };
  for (const auto& row : cases) {
    const LonLat place = position(row.system, row.x, row.y);
    // The Lambert cases get a wider tolerance. In latitude, 5e-5° is about 5.5 m on the ground.
    const bool conic = row.system.kind == lambert;
    EXPECT_NEAR(place.longitude, row.longitude, conic ? 1e-8 : 1e-9) << row.x;
    EXPECT_NEAR(place.latitude, row.latitude, conic ? 5e-5 : 1e-9) << row.x;
  }
}

// A point of a mesh given in longitudes and latitudes comes back to itself through the projection and its inverse.
TEST(Projections, MercatorComesBackToTheMeshsPoints) {
  for (const GeographicOrigin origin : {GeographicOrigin{}, GeographicOrigin{.latitude = 47.0, .longitude = 3.0}}) {
    std::vector<double> x{5.0 * radians_per_degree}, y{50.0 * radians_per_degree};
    // Replaces the radians in x and y by projected coordinates, in place. The inverse needs the
    // same origin, or the point would come back shifted.
    project_mercator(x, y, origin);
    const LonLat place = position({mercator, -1, origin}, x[0], y[0]);
    // The length of a degree on this sphere is its radius times the radians in a degree, so a
    // millimetre is about 9e-9°.
    constexpr double millimetre = 1e-3 / (mercator_earth_radius * radians_per_degree);  // degrees
    EXPECT_NEAR(place.longitude, 5.0, 0.1 * millimetre);
    EXPECT_NEAR(place.latitude, 50.0, 0.1 * millimetre);
  }
}

TEST(Projections, RefuseWhatTheyCannotConvert) {
  const std::pair<CoordinateSystem, const char*> cases[] = {
      {{not_given}, "INCORRECT DEFAULT VALUE FOR THE GEOGRAPHIC"},
      {{GeoSystem{6}}, "NOT TAKEN INTO ACCOUNT."},
      {{utm_north}, "E.G. BETWEEN 30 AND 32"},
      {{utm_south}, "INCORRECT DEFAULT VALUE FOR UTM ZONE."},
      {{lambert}, "INCORRECT DEFAULT VALUE FOR LAMBERT"},
      {{lambert, 93}, "LAMBERT 93 NOT YET IMPLEMENTED"},
      {{lambert, 5}, "UNKNOWN NUMBER OF LAMBERT PROJECTION 5"},
      {{utm_north, 31}, "POINT 1 (X = "},
  };
  // The first seven systems must be refused for themselves. Only the last is complete, with zone
  // 31, and there it is the x of 1e12 that must stop the conversion, with points counted from 1 in
  // the message.
  for (const auto& row : cases) EXPECT_TRUE(stops_with(row.second, [&] { position(row.first, 1e12, 0.0); }));
}

}  // namespace
}  // namespace quirval::test
