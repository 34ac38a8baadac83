/*
 * Projects the mesh from degrees to Mercator metres and back, and derives the friction from the
 * bottom level. The two projections overwrite their arrays in place and are inverses through the
 * constants they share, so a change to one must be made in the other. They loop over x, and y must
 * be at least as long.
 */
#include "study/coastal_mesh.h"

#include <algorithm>
#include <cmath>

#include "frame/stop.h"

namespace quirval {
namespace {

void project_degrees(std::span<double> x, std::span<double> y) {
  using Projection = CoastalProjection;
  for (std::size_t point = 0; point < x.size(); ++point) {
    const double latitude = y[point];
    // Written as a negation so that NaN fails as well. The poles are excluded because the ordinate
    // is infinite there.
    if (!(std::abs(latitude) < 90.0))
      fail({.fr = "CORRXY : LE POINT {} A LA LATITUDE {}\n         CETTE ETUDE DEMANDE UN MAILLAGE EN DEGRES",
            .en = "CORRXY: POINT {} HAS THE LATITUDE {}\n        THIS STUDY NEEDS A MESH IN DEGREES"},
           point + 1, latitude);
    const double ordinate = std::log(std::tan((latitude + 90.0) * Projection::half_radians_per_degree));
    x[point] *= Projection::metres_per_degree;
    y[point] = Projection::earth_radius * (ordinate - Projection::origin_ordinate);
  }
}

void friction_by_depth(std::span<const double> zf, std::span<double> chestr) {
  const std::size_t points = std::min(zf.size(), chestr.size());
  // A bottom at −50 m gives 25 + 50 = 75.
  for (std::size_t point = 0; point < points; ++point) chestr[point] = std::clamp(25.0 - zf[point], 65.0, 90.0);
}

}  // namespace

MeshHooks coastal_mesh_hooks() { return {.corrxy = project_degrees, .strche = friction_by_depth}; }

void coastal_degrees(std::span<double> x, std::span<double> y) {
  using Projection = CoastalProjection;
  for (std::size_t point = 0; point < x.size(); ++point) {
    const double ordinate = y[point] / Projection::earth_radius + Projection::origin_ordinate;
    x[point] /= Projection::metres_per_degree;
    // The exponential gives back tan(45° + φ/2), from which the arctangent recovers φ.
    y[point] = std::atan(std::exp(ordinate)) / Projection::half_radians_per_degree - 90.0;
  }
}

}  // namespace quirval
