/*
 * Turns calendar dates into the day counts and angles that tidal formulas take. The date functions
 * add a fraction of a day to the whole days from days_between, which checks the month first.
 */
#include "tides/astronomy.h"

#include <cmath>

#include "frame/numerics/constants.h"
#include "frame/stop.h"

namespace quirval::tides {
namespace {

int days_between(const DateTime& epoch, const DateTime& date) {
  if (date.month < 1 || date.month > 12)
    fail({.fr = "MAREE : MOIS INCORRECT DANS LA DATE DE L'ORIGINE DES TEMPS : {}",
          .en = "TIDE: WRONG MONTH IN THE ORIGINAL DATE OF TIME: {}"},
         date.month);
  return julian_day_number(date) - julian_day_number(epoch);
}

double fraction_of_day(const DateTime& date) {
  return (3600.0 * date.hour + 60.0 * date.minute + date.second) / seconds_per_day;
}

}  // namespace

int modified_julian_day(const DateTime& date) {
  // Day 0 is the epoch itself, so 18 November 1858 gives 1.
  const int day = days_between({1858, 11, 17}, date);
  if (day < 0)
    fail({.fr = "PAS DE DATES ANTERIEURES AU 17 NOVEMBRE 1858 NE SONT PERMISES",
          .en = "NO EARLIER DATES THAN NOVEMBER 17TH 1858 ARE ALLOWED"});
  return day;
}

double modified_julian_date(const DateTime& date) { return modified_julian_day(date) + fraction_of_day(date); }

// Dates before 1900 are accepted and give negative days.
double days_since_1900(const DateTime& date, double seconds) {
  return days_between({1900, 1, 1}, date) + fraction_of_day(date) + seconds / seconds_per_day;
}

double reduced_degrees(double degrees) {
  const double remainder = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its argument: −30 becomes 330.
  return remainder < 0.0 ? remainder + 360.0 : remainder;
}

// Runs from 180 at midnight through 360 at noon to just below 540, without reduction. With floor,
// −0.25 days counts as 0.75 of a day.
double solar_hour_angle(double days) { return 360.0 * (days - std::floor(days)) + 180.0; }

}  // namespace quirval::tides
