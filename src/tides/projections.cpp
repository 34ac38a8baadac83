/*
 * Turns the plane coordinates of mesh points into degrees of longitude and latitude.
 * `inverse_projection` first picks one conversion for the coordinate system, so a missing or
 * unknown zone stops the run before a point is touched; the loop in `tpxo_to_lonlat` then applies
 * that conversion to point after point. The projections recover an isometric latitude as its
 * exponential q and turn it into a latitude, directly on a sphere and by iteration on an
 * ellipsoid. A latitude that does not settle travels back as not-a-number, and the single test in
 * the loop reports it with its point.
 */
#include "tides/projections.h"

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>

#include "frame/numerics/constants.h"
#include "frame/stop.h"

namespace quirval::tides {
namespace {

constexpr double quarter_turn = std::numbers::pi / 2.0;
constexpr int zone_not_given = -1;
constexpr double nowhere = std::numeric_limits<double>::quiet_NaN();

LonLat from_radians(double longitude, double latitude) {
  return {longitude / radians_per_degree, latitude / radians_per_degree};
}

/// The fixed point of `improve`, in radians, or not-a-number if it does not settle.
template <class Improve>
double iterate_latitude(double latitude, const Improve& improve) {
  // The tolerance of 1e-11 rad is about 0.06 mm on the ground. A not-a-number input never meets
  // it, because the comparison stays false, so it uses up the passes and comes back as `nowhere`.
  constexpr int max_passes = 50;
  for (int pass = 0; pass < max_passes; ++pass) {
    const double next = improve(latitude);
    if (std::abs(next - latitude) < 1e-11) return next;
    latitude = next;
  }
  return nowhere;
}

/// The latitude on the sphere whose isometric latitude is ln q.
double spherical_latitude(double q) { return 2.0 * std::atan(q) - quarter_turn; }

/// The same on an ellipsoid of eccentricity e.
double ellipsoidal_latitude(double q, double e) {
  // The spherical latitude is a close first guess because e is small. Each pass corrects q with
  // the sine of the latest latitude. For q = 1 the guess is 0, the correction is 1, and the first
  // pass already settles on the equator.
  return iterate_latitude(spherical_latitude(q), [&](double latitude) {
    const double e_sine = e * std::sin(latitude);
    return spherical_latitude(q * std::pow((1.0 + e_sine) / (1.0 - e_sine), e / 2.0));
  });
}

/// The inverse transverse Mercator projection of WGS84, by four terms of Krüger's series.
LonLat utm_to_lonlat(double x, double y, const CoordinateSystem& system) {
  // The product, 6364902.17 m, is the rectifying radius of WGS84 times the UTM scale of 0.9996 on
  // the central meridian.
  constexpr double scaled_rectifying_radius = 6375585.745200001 * 0.9983242984313437;  // m
  constexpr double eccentricity = 0.08181919084262149;
  constexpr std::array beta{0.0008377321642861037, 5.905869084978086e-08, 1.6734091622846454e-10,
                            2.1388357130731988e-13};
  // Southern zones count northings from 10000 km at the equator, so that they stay positive.
  const double false_northing = system.kind == GeoSystem::utm_south ? 1e7 : 0.0;
  // The northing is the real part and the easting the imaginary part, so that one complex series
  // corrects both at once. Eastings count from 500000 m on the central meridian.
  const std::complex<double> zeta = std::complex(y - false_northing, x - 500000.0) / scaled_rectifying_radius;
  std::complex<double> on_sphere = zeta;
  // The terms use sin 2ζ, sin 4ζ, sin 6ζ and sin 8ζ of the uncorrected `zeta`, not of the running
  // sum.
  for (int k = 0; k < std::ssize(beta); ++k) on_sphere -= beta[k] * std::sin(2.0 * (k + 1) * zeta);

  const double xi = on_sphere.real(), eta = on_sphere.imag();
  // An easting far outside the zone makes cosh overflow. Without this test the lines below would
  // turn the infinities into a finite latitude of 0 and a longitude 90° from the meridian, which
  // the check in `tpxo_to_lonlat` would let through.
  if (!std::isfinite(std::cosh(eta))) return {nowhere, nowhere};
  // Zone 31, for example, gives 6 · 31 − 183 = 3° east.
  const double central_meridian = (6.0 * system.zone - 183.0) * radians_per_degree;
  const double conformal_latitude = std::asin(std::sin(xi) / std::cosh(eta));
  return from_radians(central_meridian + std::atan(std::sinh(eta) / std::cos(xi)),
                      ellipsoidal_latitude(std::tan((quarter_turn + conformal_latitude) / 2.0), eccentricity));
}

LonLat mercator_to_lonlat(double x, double y, const GeographicOrigin& origin) {
  // The tangent is q at the origin, and the exponential moves it north by y. With y = 0, the
  // origin's own latitude comes back.
  const double q =
      std::tan((quarter_turn + origin.latitude * radians_per_degree) / 2.0) * std::exp(y / mercator_earth_radius);
  // The origin is already in degrees, so only the offset is converted, and `from_radians` is not
  // used.
  return {origin.longitude + x / mercator_earth_radius / radians_per_degree,
          spherical_latitude(q) / radians_per_degree};
}

/// A plane tangent at 51.5° north on the Greenwich meridian, whose x axis points 40° north of east.
LonLat local_plane_to_lonlat(double x, double y) {
  constexpr double latitude = 51.5 * radians_per_degree, bearing = 40.0 * radians_per_degree;
  // Turns the mesh axes to east and north: x = 1000 m, y = 0 gives 766 m east and 643 m north.
  const double east = std::cos(bearing) * x - std::sin(bearing) * y;
  const double north = std::sin(bearing) * x + std::cos(bearing) * y;
  // A degree of longitude is shorter by cos 51.5° on this parallel, hence the division for the
  // eastward part only.
  return from_radians(east / mercator_earth_radius / std::cos(latitude), latitude + north / mercator_earth_radius);
}

/// A conformal cone of the French NTF datum: its exponent, its constant and its pole, m.
struct LambertZone {
  int number;
  double n, c, xs, ys;
};

// Zone 22 is the cone of zone 2 with its northings raised by 2000000 m.
constexpr std::array<LambertZone, 5> lambert_zones{{
    {1, 0.7604059656, 11603796.98, 600000.0, 5657616.674},
    {2, 0.7289686274, 11745793.39, 600000.0, 6199695.768},
    {3, 0.6959127966, 11947992.52, 600000.0, 6791905.085},
    {4, 0.6712679322, 12136281.99, 234.358, 7239161.542},
    {22, 0.7289686274, 11745793.39, 600000.0, 8199695.768},
}};

/// A translation of the geocentric coordinates. The way back stays on Clarke's ellipsoid; a fixed correction of the
/// latitude stands for the change to that of WGS84, within 5 m over France.
LonLat ntf_to_wgs84(double longitude, double latitude) {
  // The correction, in radians, moves the result south by about 350 m.
  constexpr double a = 6378249.2, e2 = 0.006803487650685081;
  constexpr double latitude_correction = -5.439609e-05;
  // The radius of curvature across the meridian, which scales the geocentric coordinates below.
  // The point is taken to lie on the ellipsoid, at height 0.
  const auto normal = [](double phi) { return a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi)); };
  const double x = normal(latitude) * std::cos(latitude) * std::cos(longitude) - 168.0;
  const double y = normal(latitude) * std::cos(latitude) * std::sin(longitude) - 60.0;
  const double z = normal(latitude) * (1.0 - e2) * std::sin(latitude) + 320.0;

  const double from_axis = std::hypot(x, y);
  const double first_guess = std::atan(z / (from_axis * (1.0 - a * e2 / std::hypot(from_axis, z))));
  // The radius depends on the latitude sought, so the latitude is found by iteration from a guess
  // that is already close.
  const double shifted = iterate_latitude(
      first_guess, [&](double phi) { return std::atan(z / (from_axis - e2 * normal(phi) * std::cos(phi))); });
  // A plain arctangent is enough while x is positive, that is, within 90° of Greenwich, as
  // everywhere in France.
  return from_radians(std::atan(y / x), shifted + latitude_correction);
}

LonLat lambert_to_lonlat(double x, double y, const LambertZone& zone) {
  // The meridian of Paris, in radians, is 2.3372° east of Greenwich. The cone counts longitudes
  // from it.
  constexpr double paris_meridian = 0.04079234433197664, eccentricity = 0.08248325676;
  // Both are measured from the pole of the cone, where the meridians meet, and `south` grows away
  // from it.
  const double east = x - zone.xs, south = zone.ys - y;
  // The angle at the pole is n times the difference in longitude, and the distance from the pole
  // is c · q^(−n). Dividing by n and raising to −1/n undo the two. A distance equal to c gives q =
  // 1, the equator.
  return ntf_to_wgs84(paris_meridian + std::atan(east / south) / zone.n,
                      ellipsoidal_latitude(std::pow(std::hypot(east, south) / zone.c, -1.0 / zone.n), eccentricity));
}

// Returns a reference into the table; a number that is not there ends in one of the two calls of
// `fail`.
const LambertZone& lambert_zone(int number) {
  for (const LambertZone& zone : lambert_zones)
    if (zone.number == number) return zone;
  if (number == 93)
    fail({.fr = "CONVERSION DE LAMBERT 93 PAS ENCORE IMPLEMENTEE",
          .en = "CONVERSION FROM LAMBERT 93 NOT YET IMPLEMENTED"});
  if (number == zone_not_given)
    say({.fr = "VALEUR PAR DEFAUT INCORRECTE POUR LA PROJECTION\nLAMBERT. CHOISIR PARMI LES CHOIX POSSIBLES :",
         .en = "INCORRECT DEFAULT VALUE FOR LAMBERT PROJECTION.\nTO BE CHOSEN AMONG THE POSSIBLE CHOICES:"});
  else
    say({.fr = "NUMERO DE PROJECTION LAMBERT {} INCONNUE.\nCHOISIR PARMI LES CHOIX POSSIBLES :",
         .en = "UNKNOWN NUMBER OF LAMBERT PROJECTION {}\nTO BE CHOSEN AMONG THE POSSIBLE CHOICES:"},
        number);
  fail({.fr = "  -1  : LAMBERT 1 NORD ;\n  -2  : LAMBERT 2 CENTRE ;\n  -3  : LAMBERT 3 SUD ;\n"
              "  -4  : LAMBERT 4 CORSE ;\n  -22 : LAMBERT 2 ETENDU.",
        .en = "  -1 : LAMBERT 1 NORTH ;\n  -2 : LAMBERT 2 CENTER ;\n  -3 : LAMBERT 3 SOUTH ;\n"
              "  -4 : LAMBERT 4 CORSICA ;\n  -22: LAMBERT 2 EXTENDED."});
}

void require_utm_zone(const CoordinateSystem& system) {
  if (system.zone != zone_not_given) return;
  say({.fr = "VALEUR PAR DEFAUT INCORRECTE POUR LE NUMERO\nDE ZONE UTM. A CHOISIR ENTRE 1 ET 60.",
       .en = "INCORRECT DEFAULT VALUE FOR UTM ZONE.\nTO BE CHOSEN BETWEEN 1 AND 60."});
  if (system.kind == GeoSystem::utm_north)
    say({.fr = "PAR EXEMPLE ENTRE 30 ET 32 EN FRANCE.", .en = "E.G. BETWEEN 30 AND 32 FOR FRANCE."});
  plante();
}

// The last message completes the sentence that either of the first two begins, so their order
// matters.
[[noreturn]] void refuse_system(GeoSystem kind) {
  if (kind == GeoSystem::not_given)
    say({.fr = "VALEUR PAR DEFAUT INCORRECTE POUR LE SYSTEME\nGEOGRAPHIQUE. CHOISIR PARMI LES CHOIX POSSIBLES\n"
               "OU IMPLEMENTEZ LA CONVERSION",
         .en = "INCORRECT DEFAULT VALUE FOR THE GEOGRAPHIC\nSYSTEM. TO BE CHOSEN AMONG THE POSSIBLE CHOICES\n"
               "OR IMPLEMENT THE CONVERSION"});
  else
    say({.fr = "SYSTEME GEOGRAPHIQUE DE COORDONNEES NON TRAITE.\nCHANGEZ DE SYSTEME OU IMPLEMENTEZ LA CONVERSION",
         .en = "GEOGRAPHIC SYSTEM FOR COORDINATES\nNOT TAKEN INTO ACCOUNT.\n"
               "CHANGE THE SYSTEM OR IMPLEMENT THE CONVERSION"});
  fail({.fr = "VOUS-MEME AVEC LE CHOIX 0 DANS BORD_TIDAL_BC :\n0 : DEFINI PAR L UTILISATEUR ;\n"
              "1 : WGS84 LONGITUDE/LATITUDE IN DEGRES REELS ;\n2 : WGS84 NORD UTM ;\n3 : WGS84 SUD UTM ;\n"
              "4 : LAMBERT ;\n5 : MERCATOR POUR QUIRVAL.",
        .en = "BY YOURSELF WITH CHOICE 0 IN BORD_TIDAL_BC:\n0: DEFINED BY USER,\n"
              "1: WGS84 LONGITUDE/LATITUDE IN REAL DEGREES,\n2: WGS84 NORTHERN UTM,\n3: WGS84 SOUTHERN UTM,\n"
              "4: LAMBERT,\n5: MERCATOR FOR QUIRVAL."});
}

// The returned functions hold copies of the system or of the zone, so they do not depend on the
// lifetime of the argument.
std::function<LonLat(double, double)> inverse_projection(const CoordinateSystem& system) {
  switch (system.kind) {
    case GeoSystem::user_defined: return local_plane_to_lonlat;
    case GeoSystem::longitude_latitude: return [](double x, double y) { return LonLat{x, y}; };
    case GeoSystem::utm_north:
    case GeoSystem::utm_south:
      require_utm_zone(system);
      return [system](double x, double y) { return utm_to_lonlat(x, y, system); };
    case GeoSystem::lambert:
      return [zone = lambert_zone(system.zone)](double x, double y) { return lambert_to_lonlat(x, y, zone); };
    case GeoSystem::mercator: return [system](double x, double y) { return mercator_to_lonlat(x, y, system.origin); };
    // Also catches a number from outside the enumeration that was cast to `GeoSystem`.
    default: refuse_system(system.kind);
  }
}

}  // namespace

// `y` must be at least as long as `x`, whose size sets the number of points.
std::vector<LonLat> tpxo_to_lonlat(std::span<const double> x, std::span<const double> y,
                                   const CoordinateSystem& system) {
  const auto to_lonlat = inverse_projection(system);
  std::vector<LonLat> places(x.size());
  for (std::size_t point = 0; point < x.size(); ++point) {
    places[point] = to_lonlat(x[point], y[point]);
    // The sum is not finite as soon as either part is not, so one test covers both. The message
    // counts points from 1.
    if (!std::isfinite(places[point].longitude + places[point].latitude))
      fail({.fr = "LE POINT {} (X = {}, Y = {}) EST HORS DU SYSTEME GEOGRAPHIQUE {}",
            .en = "POINT {} (X = {}, Y = {}) IS OUTSIDE GEOGRAPHIC SYSTEM {}"},
           point + 1, x[point], y[point], system.kind);
  }
  return places;
}

}  // namespace quirval::tides
