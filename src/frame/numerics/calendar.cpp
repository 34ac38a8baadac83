/*
 * Converts calendar dates to day numbers, and times in centuries back to dates. julian_day_number
 * looks only at the year, month and day; centuries_to_date works in whole seconds and leaves the
 * day part to gregorian_date. The two do not mirror each other before 15 October 1582, where the
 * first counts in the Julian calendar and the second stays Gregorian.
 */
#include "frame/numerics/calendar.h"

#include <cmath>

#include "frame/numerics/constants.h"
#include "frame/stop.h"

namespace quirval {
namespace {

constexpr double days_per_century = 36525.0;
constexpr int origin_day_number = 2415020;                   // 31 December 1899
constexpr int gregorian_start = 15 + 31 * (10 + 12 * 1582);  // 15 October 1582, as day + 31 (month + 12 year)

/// Fliegel and Van Flandern (1968).
DateTime gregorian_date(long long day_number) {
  // The divisions truncate, so days has to stay positive. Day 2415020 gives centuries 67, years
  // 99, days 336 and months 10, hence 31 December 1899.
  long long days = day_number + 68569;
  const long long centuries = 4 * days / 146097;
  days -= (146097 * centuries + 3) / 4;
  const long long years = 4000 * (days + 1) / 1461001;
  days += 31 - 1461 * years / 4;
  const long long months = 80 * days / 2447;  // from February
  const long long next_year = months / 11;
  return {.year = static_cast<int>(100 * (centuries - 49) + years + next_year),
          .month = static_cast<int>(months + 2 - 12 * next_year),
          .day = static_cast<int>(days - 2447 * months / 80)};
}

}  // namespace

int julian_day_number(const DateTime& date) {
  // January and February count as months 14 and 15 of the year before, which puts the leap day at
  // the end of the counted year.
  const int year = date.month > 2 ? date.year : date.year - 1;
  const int month = date.month > 2 ? date.month + 1 : date.month + 13;
  const int number = static_cast<int>(365.25 * year) + static_cast<int>(30.6001 * month) + date.day + 1720995;
  if (date.day + 31 * (date.month + 12 * date.year) < gregorian_start) return number;
  const int century = year / 100;
  // On 15 October 1582 the correction is 2 - 15 + 3 = -10, which gives 2299161, one more than 4
  // October in the Julian branch.
  return number + 2 - century + century / 4;
}

DateTime centuries_to_date(double centuries) {
  const double days_since_midnight = centuries * days_per_century + 0.5;
  // The negated range also stops NaN. Its lower bound keeps the seconds below from going negative,
  // where / and % would truncate the wrong way.
  if (!(days_since_midnight > -origin_day_number && days_since_midnight < 1e9))
    fail({.fr = "DATE HORS DU CALENDRIER : {} SIECLES", .en = "DATE OUTSIDE THE CALENDAR: {} CENTURIES"}, centuries);

  // Rounding before the division carries through to the year.
  const long long seconds =
      std::llround(days_since_midnight * seconds_per_day) + static_cast<long long>(origin_day_number) * seconds_per_day;
  DateTime date = gregorian_date(seconds / seconds_per_day);
  const int second_of_day = static_cast<int>(seconds % seconds_per_day);
  date.hour = second_of_day / 3600;
  date.minute = second_of_day % 3600 / 60;
  date.second = second_of_day % 60;
  return date;
}

}  // namespace quirval
