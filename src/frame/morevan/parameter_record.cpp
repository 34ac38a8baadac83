/*
 * Converts between `MorevanParameters` and the record of ten integers with its optional date;
 * reader and writer share one table of places, so they cannot drift apart.
 */
#include "frame/morevan/parameter_record.h"

#include <array>

namespace quirval {
namespace {

// Places count from 0, so the tenth parameter is 9 and `places` comes to 10, the length of the
// record. The places without a name are ignored on reading and written as 0.
enum Place { always_one = 0, origin_x = 2, origin_y = 3, planes = 6, boundary = 7, interface = 8, dated = 9, places };

}  // namespace

MorevanParameters read_parameters(RecordFile& file) {
  std::array<int, places> record{};
  file.lit(record);
  MorevanParameters parameters{.origin_x = record[origin_x],
                               .origin_y = record[origin_y],
                               .nplan = record[planes],
                               .npbound = record[boundary],
                               .nptir = record[interface]};
  // The date record exists only if this is exactly 1. Reading it without that mark would swallow
  // the sizes.
  if (record[dated] == 1) {
    DateTime& date = parameters.date.emplace();
    file.lit(date.year, date.month, date.day, date.hour, date.minute, date.second);
  }
  return parameters;
}

void write_parameters(RecordFile& file, const MorevanParameters& parameters) {
  std::array<int, places> record{};
  record[always_one] = 1;
  record[origin_x] = parameters.origin_x;
  record[origin_y] = parameters.origin_y;
  record[planes] = parameters.nplan;
  record[boundary] = parameters.npbound;
  record[interface] = parameters.nptir;
  // Must agree with the test below, since a reader looks for a date record on the strength of this
  // number alone.
  record[dated] = parameters.date ? 1 : 0;
  file.ecri2(record);
  if (const auto& date = parameters.date)
    file.ecri2(date->year, date->month, date->day, date->hour, date->minute, date->second);
}

}  // namespace quirval
