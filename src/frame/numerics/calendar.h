// Calendar dates and Julian day numbers.
#pragma once

namespace quirval {

struct DateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool operator==(const DateTime&) const = default;
};

/// The number of the Julian day that starts at noon of the date: Gregorian from 15 October 1582, Julian before.
int julian_day_number(const DateTime& date);

/// The Gregorian date, to the nearest second, of a time in Julian centuries since noon of 31 December 1899.
DateTime centuries_to_date(double centuries);

}  // namespace quirval
