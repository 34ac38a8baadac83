/*
 * Projects mesh coordinates in place, measuring both axes from an origin that is given in degrees
 * while the points are in radians.
 */
#include "frame/numerics/mercator.h"

#include <cmath>

#include "frame/numerics/constants.h"
#include "frame/stop.h"

namespace quirval {
namespace {

// This is 0 at the equator and grows without bound towards the poles, hence the strict limits on
// latitude below.
double isometric_latitude(double latitude) { return std::log(std::tan(std::numbers::pi / 4.0 + latitude / 2.0)); }

}  // namespace

void project_mercator(std::span<double> x, std::span<double> y, const GeographicOrigin& origin) {
  // The negated comparison makes a NaN latitude stop as well, here and for the points.
  if (!(std::abs(origin.latitude) < 90.0))
    fail({.fr = "LATI0={} EST PROBABLEMENT FAUSSE", .en = "LATI0={} IS PROBABLY WRONG"}, origin.latitude);
  const double origin_x = origin.longitude * radians_per_degree;
  const double origin_y = isometric_latitude(origin.latitude * radians_per_degree);

  for (std::size_t point = 0; point < x.size(); ++point) {
    // A latitude of 45 left in degrees stops here. Points before the failing one have already been
    // converted.
    if (!(std::abs(y[point]) < std::numbers::pi / 2.0))
      fail({.fr = "LA LATITUDE DOIT ETRE DONNEE EN  RADIANS\nICI Y(I)={} POUR I={}\n"
                  "UTILISEZ CORRXY (IXOR) POUR LA CONVERSION",
            .en = "LATITUDE MUST BE GIVEN IN RADIANS\nHERE Y(I)={} FOR I={}\nUSE CORRXY (IXOR) FOR CONVERSION"},
           y[point], point + 1);
    // A point 0.001 radians east of the origin gets x = 6370 m.
    x[point] = (x[point] - origin_x) * mercator_earth_radius;
    y[point] = (isometric_latitude(y[point]) - origin_y) * mercator_earth_radius;
  }
}

}  // namespace quirval
