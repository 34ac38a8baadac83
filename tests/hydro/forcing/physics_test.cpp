// The laws of friction and the ephemeris, against published and exact values.
#include <cmath>

#include "frame/numerics/constants.h"
#include "hydro/forcing/astronomy.h"
#include "hydro/friction/friction_laws.h"
#include "hydro/friction/vegetation.h"
#include "support/listing_capture.h"
#include "support/meshes/mesh_builders.h"

namespace quirval::test {
namespace {

using namespace hydro;

/// At 1 m/s, and 1 m from the wall.
double cf_of(FrictionLaw law, double roughness, double depth) {
  const std::array k{roughness}, distance{1.0 / 0.33}, h{depth}, speed{1.0}, ndef{0.03};
  std::array<double, 1> cf{};
  friction_law_coefficient(cf, 0, 1, law, {k, distance, h, speed, ndef, 9.81});
  return cf[0];
}

TEST(FrictionLaws, GiveTheTextbookCoefficients) {
  using enum FrictionLaw;
  // Some rows can be worked by hand with g = 9.81 m/s². Chézy gives 2g / 60² = 0.00545. A depth of
  // 8 m has the cube root 2, so Strickler gives 2g / (30² × 2) = 0.0109 and Manning 2g × 0.02² / 2
  // = 0.003924. In the last row the roughness of 2 m exceeds the depth of 1 m, and the result is
  // Manning's with ndef: 2g × 0.03² = 0.017658.
  const struct {
    FrictionLaw law;
    double roughness, depth, cf;
  } cases[] = {{colebrook_white, 0.05, 2, 0.00789},   {haaland, 0.05, 2, 0.00815},      {nikuradse, 0.05, 2, 0.00863},
               {logarithmic_wall, 0.01, 2, 0.004994}, {chezy, 60, 2, 0.00545},          {strickler, 30, 8, 0.0109},
               {manning, 0.02, 8, 0.003924},          {colebrook_white, 2, 1, 0.017658}};
  for (const auto& [law, roughness, depth, cf] : cases)
    EXPECT_NEAR(cf_of(law, roughness, depth), cf, 0.002 * cf) << static_cast<int>(law);
  EXPECT_TRUE(stops_with("9 : UNKNOWN FRICTION LAW", [] { cf_of(FrictionLaw{9}, 1, 1); }));
}

TEST(Vegetation, SparseStemsDragAboutAsLoneCylinders) {
  // This is 2(x − 1)(x − 2)(x − 3). The order of the roots is checked too, as each is compared
  // with its place in 3, 1, 2.
  const CubicRoots roots = cubic_roots(2, -12, 22, -12);
  ASSERT_EQ(roots.count, 3);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(roots.values[k], (std::array{3.0, 1.0, 2.0})[k], 1e-12);

  // Dividing by 0.01 / (2 × 0.3²) = 0.0556 leaves the drag coefficient, which is about 1 for a
  // lone cylinder.
  const double drag = vegetation_friction(0.3, 1.0, 0.005, 9.81, {0.01, 0.3}).value() / (0.01 / (2 * 0.09));
  EXPECT_GT(drag, 0.7);
  EXPECT_LT(drag, 2.0);
  EXPECT_EQ(vegetation_friction(0.3, 1.0, 0.005, 9.81, {0.0005, 0.3}), 0.0);
}

TEST(Astronomy, AgreesWithTheAlmanac) {
  // The remainder wraps the difference into ±180 degrees, so that 359.9 against 0.1 counts as 0.2.
  const auto error = [](double angle, double degrees) {
    return std::abs(std::remainder(angle / radians_per_degree - degrees, 360.0));
  };
  const CelestialPosition moon = moon_sun_positions({{1992, 4, 12}}).moon;
  EXPECT_LT(error(moon.right_ascension, 134.69), 1.0);
  EXPECT_LT(error(moon.declination, 13.77), 1.0);
  const CelestialPosition sun = moon_sun_positions({{1992, 10, 13}}).sun;
  EXPECT_LT(error(sun.right_ascension, 198.38), 0.01);
  EXPECT_LT(error(sun.declination, -7.785), 0.01);
  // One degree is 240 s of sidereal time: 13 h 10 min 46.4 s make 47446.4 s, or 197.693 degrees,
  // and 0.2 s is allowed.
  EXPECT_LT(error(sidereal_time({{1987, 4, 10}}), (13 * 3600 + 10 * 60 + 46.4) / 240), 0.2 / 240);
  EXPECT_DOUBLE_EQ(jultim({{2000, 1, 1, 12}}), 1.0);
}

TEST(Astronomy, TheForceIsTheGradientOfThePotential) {
  const FeMesh mesh = rectangle_mesh({.nx = 2, .ny = 2, .dx = 2e6, .dy = 1e6}, {.origin_latitude = 20.0});
  const Instant instant{{2003, 9, 5, 7}, 1234.0};
  std::vector<double> fu(mesh.npoin), fv(mesh.npoin);
  tide_generating_force(fu, fv, instant, -4.0, 9.81, mesh);

  const MoonAndSun sky = moon_sun_positions(instant);
  // The constant 1 / p is far larger than the part that varies with cos_z, and it cancels only in
  // the differences below, so the sum is kept in long double to save the digits that remain.
  const auto potential = [&](long double angle, long double latitude) {
    long double sum = 0;
    for (const auto& [body, mass] : {std::pair{sky.moon, 1 / 81.53}, {sky.sun, 331954.0}}) {
      const long double p = body.distance_ratio;
      const long double cos_z =
          std::sin(latitude) * std::sin(body.declination) +
          std::cos(latitude) * std::cos(body.declination) * std::cos(angle - body.right_ascension);
      sum += 0.69 * 9.81 * mass * p * p * (1 / std::sqrt(1 + p * p - 2 * p * cos_z) / p - cos_z);
    }
    return sum;
  };
  for (int i = 0; i < mesh.npoin; ++i) {
    const double angle = sidereal_time(instant) - 4 * radians_per_degree + mesh.x[i] / 6378000, d = 0.005;
    const double latitude = std::asin(mesh.sinlat[i]);
    const long double east = (potential(angle + d, latitude) - potential(angle - d, latitude)) / (2 * d);
    const long double north = (potential(angle, latitude + d) - potential(angle, latitude - d)) / (2 * d);
    const double tolerance = 1e-3 * std::hypot(fu[i], fv[i]);
    // A radian of longitude spans less ground than one of latitude, by the factor coslat, hence
    // the division in the eastward part only.
    EXPECT_NEAR(fu[i], static_cast<double>(east) / mesh.coslat[i], tolerance);
    EXPECT_NEAR(fv[i], static_cast<double>(north), tolerance);
  }
}

}  // namespace
}  // namespace quirval::test
