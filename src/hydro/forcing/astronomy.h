// Where the moon and the sun stand, and the force with which they raise the tide.
#pragma once

#include <span>

#include "frame/numerics/calendar.h"

namespace quirval {
struct FeMesh;
}

namespace quirval::hydro {

/// A time in universal time.
struct Instant {
  DateTime origin = {};
  double seconds = 0.0;  ///< since the origin
};

/// Julian centuries since noon of 31 December 1899. There is no year 0: it stops the run.
double jultim(const Instant& instant);

/// The mean sidereal angle at Greenwich, rad, not reduced to one turn.
double sidereal_time(const Instant& instant);

struct CelestialPosition {
  double distance_ratio = 0.0;   ///< the radius of the earth over the distance of the body
  double declination = 0.0;      ///< rad
  double right_ascension = 0.0;  ///< rad
};

struct MoonAndSun {
  CelestialPosition moon, sun;
};

MoonAndSun moon_sun_positions(const Instant& instant);

/// Adds the horizontal pull of both bodies, m/s², at the vertices of a spherical mesh. The longitude is in degrees.
void tide_generating_force(std::span<double> fu, std::span<double> fv, const Instant& instant, double origin_longitude,
                           double gravity, const FeMesh& mesh);

}  // namespace quirval::hydro
