// Tidal time, and the positions of the moon and the sun.
#pragma once

#include "frame/numerics/calendar.h"

namespace quirval::tides {

inline constexpr double days_per_century = 36525.0;

/// The flow's clock when a database is read.
struct TideClock {
  DateTime origin = {};    ///< the instant of time 0
  double time = 0.0;       ///< s
  double time_step = 0.0;  ///< s
};

/// When the slowly changing nodal factors are computed.
enum class NodalFactorMode { every_call = 0, first_call = 1, mid_year = 2 };

/// Days from 17 November 1858 to the date. Stops at an earlier date, or at a month that does not exist.
int modified_julian_day(const DateTime& date);
/// The same with the time of day as its fraction.
double modified_julian_date(const DateTime& date);

/// Days from 1 January 1900, 0 h, to `seconds` after the date. Stops at a month that does not exist.
double days_since_1900(const DateTime& date, double seconds = 0.0);

/// The angle brought into [0, 360).
double reduced_degrees(double degrees);

/// The hour angle T of the mean sun, degrees: 180 at midnight.
double solar_hour_angle(double days);

/// Mean longitudes, degrees in [0, 360). Each database comes with its own polynomials for them.
struct Longitudes {
  double s = 0.0;   ///< the moon
  double h = 0.0;   ///< the sun
  double p = 0.0;   ///< the lunar perigee
  double n = 0.0;   ///< the ascending lunar node
  double p1 = 0.0;  ///< the solar perigee; only LEGOS-NEA has it
};

/// An equilibrium argument: whole multiples of the hour angle and of the longitudes, and a constant in degrees.
struct Argument {
  int t = 0, s = 0, h = 0, p = 0, p1 = 0;
  double constant = 0.0;

  constexpr double variable_part(double hour_angle, const Longitudes& sky) const {
    return t * hour_angle + s * sky.s + h * sky.h + p * sky.p + p1 * sky.p1;
  }
  constexpr double at(double hour_angle, const Longitudes& sky) const {
    return variable_part(hour_angle, sky) + constant;
  }
};

}  // namespace quirval::tides
