/*
 * Finds where the moon and the sun stand at an instant and adds their tidal pull to the forces at
 * the vertices. jultim turns the instant into centuries, polynomials in these give the mean
 * elements of the orbits, and the elements give each body's distance, declination and right
 * ascension. The sidereal time then turns the right ascension into an hour angle at each vertex.
 * Nothing is kept between calls, and the pull is added to what the force arrays already hold.
 */
#include "hydro/forcing/astronomy.h"

#include <cmath>

#include "frame/numerics/constants.h"
#include "frame/stop.h"
#include "library/mesh/mesh.h"

namespace quirval::hydro {
namespace {

using std::cos;
using std::sin;
using std::numbers::pi;

// Divides x to give a longitude in radians, so it has to match the radius with which the mesh was
// projected.
constexpr double earth_radius = 6378000.0;  // m
constexpr double elastic_earth = 0.69;      // 1 + k − h, with Love's numbers
constexpr double moon_mass = 1.0 / 81.53;   // in masses of the earth
constexpr double sun_mass = 331954.0;

/// Of the moon's orbit to the ecliptic.
constexpr double sin_inclination = 0.08968658805832089;
constexpr double cos_inclination = 0.9959700376630097;

// fmod keeps the sign of its argument, so a negative remainder gains a turn: −30° becomes 330°,
// and 750° becomes 30°.
double angle_to_radians(double degrees) {
  const double reduced = std::fmod(degrees, 360.0);
  return (reduced < 0.0 ? reduced + 360.0 : reduced) * radians_per_degree;
}

/// An angle, rad, that is a cubic in the centuries `c`, with its coefficients in degrees.
double mean_element(double c, double a0, double a1, double a2, double a3 = 0.0) {
  return angle_to_radians(a0 + c * (a1 + c * (a2 + c * a3)));
}

/// The arctangent of x, shifted by quarter turns to within π/4 of the reference.
double arctan_near(double x, double reference) {
  // atan loses the half turn, which the reference restores: for x = 1 and a reference of 3.9, the
  // angle 0.785 moves by two quarter turns to 3.927. The result keeps the tangent x only if the
  // shift is an even number of quarter turns, so the reference must lie near the angle sought.
  const double angle = std::atan(x);
  return angle + 0.5 * pi * std::round((reference - angle) / (0.5 * pi));
}

// Counts from midnight of the origin's day, not of the current one, so it can pass a day: an
// origin at 06:00 and 90000 s give 111600.
double seconds_since_midnight(const Instant& instant) {
  return (instant.origin.hour * 60.0 + instant.origin.minute) * 60.0 + instant.origin.second + instant.seconds;
}

/// After Schureman (1958), with the evection and the variation.
CelestialPosition moon_position(double c, double sun_longitude, double obliquity) {
  const double mean_longitude = mean_element(c, 270.434164, 481267.8831, -0.001133, 1.9e-6);
  const double anomaly = mean_longitude - mean_element(c, 334.328019444, 4069.03220556, -0.01034, 1.25e-5);
  const double node = mean_element(c, 259.183275, -1934.142, 0.002078, 2.2e-6);
  const double variation = 2.0 * (mean_longitude - sun_longitude);
  const double evection = variation - anomaly;
  const double longitude = mean_longitude + 0.1098 * sin(anomaly) + 0.0037675125 * sin(2.0 * anomaly) +
                           0.0154002735 * sin(evection) + 0.007694002822 * sin(variation);
  const double nearness = 1.0 + 0.0549 * cos(anomaly) + 0.00301401 * cos(2.0 * anomaly) +
                          0.00770013675 * cos(evection) + 0.005595638416 * cos(variation);

  // The orbit crosses the equator at the longitude xi and the right ascension nu, both within about 13° of 0.
  const double arc = std::atan(sin(node) / (sin_inclination / std::tan(obliquity) + cos_inclination * cos(node)));
  // The two angles may differ by half turns, which the remainder removes: a node of 350° gives an
  // arc of about −8.3°, and 358.3° becomes −1.7°.
  const double xi = std::remainder(node - arc, pi);
  const double nu = std::atan(sin(node) / (sin(obliquity) / 0.09004948408765955 + cos(node) * cos(obliquity)));
  // The tilt of the orbit to the equator swings with the node: the obliquity plus the inclination,
  // about 28.6°, for a node at 0, and their difference, about 18.3°, for one at 180°.
  const double tilt = std::acos(cos_inclination * cos(obliquity) - sin_inclination * cos(node) * sin(obliquity));
  return {.distance_ratio = 0.016591962081461385 * nearness,
          .declination = std::asin(sin(tilt) * sin(longitude - xi)),
          .right_ascension = arctan_near(std::tan(longitude - xi) * cos(tilt), longitude) + nu};
}

CelestialPosition sun_position(double c, double mean_longitude, double obliquity) {
  const double anomaly = mean_element(c, 358.47583, 35999.04975, -1.5e-4, 3.3e-6);
  const double eccentricity = 0.01675104 - 4.18e-5 * c - 1.26e-7 * c * c;
  // The fixed-point iteration shrinks the error about sixtyfold each pass, as the eccentricity is
  // near 0.0167, so it ends after a few passes and the bound of 100 is only a guard.
  double eccentric_anomaly = anomaly;
  for (int k = 0; k < 100; ++k) {  // Kepler's equation
    const double previous = eccentric_anomaly;
    eccentric_anomaly = anomaly + eccentricity * sin(previous);
    if (std::abs(eccentric_anomaly - previous) <= 1e-12) break;
  }
  const double stretch = std::sqrt((1.0 + eccentricity) / (1.0 - eccentricity));
  // The half-angle form gives the true anomaly, perhaps a whole turn away from the mean one; this
  // does no harm, as only the sine and cosine of the longitude are used.
  const double longitude = 2.0 * std::atan(stretch * std::tan(0.5 * eccentric_anomaly)) + mean_longitude - anomaly;
  return {.distance_ratio = 6378.0 / ((1.0 - eccentricity * cos(eccentric_anomaly)) * 149503928.90077978),
          .declination = std::asin(sin(obliquity) * sin(longitude)),
          .right_ascension = std::atan2(cos(obliquity) * sin(longitude), cos(longitude))};
}

/// `strength` is g times the body's mass in masses of the earth; `origin_angle` the sidereal angle at x = 0.
void add_pull(std::span<double> fu, std::span<double> fv, const CelestialPosition& body, double strength,
              double origin_angle, const FeMesh& mesh) {
  const double p = body.distance_ratio;
  const double sin_declination = sin(body.declination), cos_declination = cos(body.declination);
  for (int i = 0; i < mesh.npoin; ++i) {
    // The angle is not reduced to one turn, since only its sine and cosine are taken.
    const double hour_angle = mesh.x[i] / earth_radius + origin_angle - body.right_ascension;
    const double in_meridian = cos_declination * cos(hour_angle);
    const double cos_zenith = mesh.sinlat[i] * sin_declination + mesh.coslat[i] * in_meridian;
    const double distance_squared = 1.0 + p * p - 2.0 * p * cos_zenith;
    // Subtracting 1 removes the pull on the earth's centre, which the whole earth follows. For p =
    // 1/60 the excess is about 0.052 under the body and −0.049 on the far side, so the water there
    // is drawn the other way and a second bulge forms.
    const double excess = 1.0 / (distance_squared * std::sqrt(distance_squared)) - 1.0;
    const double pull = elastic_earth * strength * p * p * excess;
    fu[i] -= pull * cos_declination * sin(hour_angle);
    fv[i] += pull * (sin_declination * mesh.coslat[i] - mesh.sinlat[i] * in_meridian);
  }
}

}  // namespace

double jultim(const Instant& instant) {
  DateTime date = instant.origin;
  if (date.year == 0) {
    constexpr std::string_view frame = "          **********************************";
    fail({.fr = "\n\n{}\n                 FONCTION JULTIM\n           LA VALEUR DE L'ANNEE EST NULLE\n"
                "           CALCUL IMPOSSIBLE ...\n{}",
          .en = "\n\n{}\n                 JULTIM FUNCTION\n           THE VALUE FOR THE YEAR IS ZERO\n"
                "           COMPUTATION NOT POSSIBLE ...\n{}"},
         frame, frame);
  }
  // The year before 1 is written −1, so negative years move up by one to close the gap: −1 becomes
  // 0 and −4 becomes −3.
  if (date.year < 0) ++date.year;
  return (julian_day_number(date) - 2415020.5 + seconds_since_midnight(instant) / seconds_per_day) / 36525.0;
}

double sidereal_time(const Instant& instant) {
  const double seconds = seconds_since_midnight(instant);
  // The polynomial takes midnight of the current day and the rest of the day runs at the sidereal
  // rate: 111600 s split into one day and 25200 s, and these 7 h advance the angle by about 7.019
  // h. The hour of the origin is already in the seconds, so the date goes to jultim without it.
  const double whole_days = std::trunc(seconds / seconds_per_day) * seconds_per_day;
  const double c = jultim({{instant.origin.year, instant.origin.month, instant.origin.day}, whole_days});
  return (6.6460656 + 2400.051262 * c + 2.581e-5 * c * c + 1.002737908 * (seconds - whole_days) / 3600.0) * pi / 12.0;
}

MoonAndSun moon_sun_positions(const Instant& instant) {
  const double c = jultim(instant);
  const double sun_longitude = mean_element(c, 279.69668, 36000.76892, 3.025e-4);
  const double obliquity = mean_element(c, 23.452294, -0.0130125, -1.64e-6, 5.03e-7);
  return {moon_position(c, sun_longitude, obliquity), sun_position(c, sun_longitude, obliquity)};
}

void tide_generating_force(std::span<double> fu, std::span<double> fv, const Instant& instant, double origin_longitude,
                           double gravity, const FeMesh& mesh) {
  const auto [moon, sun] = moon_sun_positions(instant);
  // The sum is the sidereal angle at x = 0, which is the same for both bodies.
  const double origin_angle = origin_longitude * radians_per_degree + sidereal_time(instant);
  add_pull(fu, fv, moon, gravity * moon_mass, origin_angle, mesh);
  add_pull(fu, fv, sun, gravity * sun_mass, origin_angle, mesh);
}

}  // namespace quirval::hydro
