/*
 * Writes the banners of the listing, where a time of a minute or more appears both split into
 * units and as a total in seconds.
 */
#include "library/results/step_header.h"

#include <algorithm>
#include <cmath>

namespace quirval {
namespace {

constexpr int rule_length = 80;

// Peels off the largest unit first and leaves out leading units that are zero. 93784.5 s gives 1
// day, 2 hours, 3 minutes and 4.5 s.
std::string split_time(double time) {
  double seconds = time;
  const auto take = [&seconds](double unit) {
    // A time that is not finite takes 0 of each unit and reaches the seconds unchanged; the clamp
    // keeps the cast within range.
    const double whole = std::isfinite(seconds) ? std::clamp(std::trunc(seconds / unit), -1e15, 1e15) : 0.0;
    seconds -= whole * unit;
    return static_cast<long long>(whole);
  };
  const long long days = take(86400.0);
  const long long hours = take(3600.0);
  const long long minutes = take(60.0);

  const std::string rest = compose("{F8.4} S", seconds);
  const std::string rest_and_total = compose("{}   ({F14.4} S)", rest, time);
  constexpr Text with_days{.fr = "{I4} J {I2} H {I2} MIN {}", .en = "{I4} D {I2} H {I2} MN {}"};
  if (days != 0) return compose(with_days.str(), days, hours, minutes, rest_and_total);
  if (hours != 0) return compose("{I2} H {I2} MIN {}", hours, minutes, rest_and_total);
  return minutes != 0 ? compose("{I2} MN {}", minutes, rest_and_total) : rest;
}

}  // namespace

void step_header(int step, double time) {
  say({.fr = "\n{}\nITERATION {I8}  TEMPS : {}", .en = "\n{}\nITERATION {I8}    TIME: {}"},
      std::string(rule_length, '='), step, split_time(time));
}

void stage_header(const Text& title) { say("{}\n                 {}", std::string(rule_length, '-'), title.str()); }

}  // namespace quirval
