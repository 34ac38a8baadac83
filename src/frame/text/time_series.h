// Time-series files: a line of column names that starts with T, a line of units, then one line for each time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/listing.h"

namespace quirval {

class TextInput;

/// How one kind of time-series file speaks of itself. An empty text is not printed.
struct TimeSeriesKind {
  int name_length = 9;       ///< characters of a column name that count
  Text no_time_column = {};  ///< the first name is not T
  Text bad_header = {};      ///< the names or the units are missing; followed by the last line read
  Text bad_data_line = {};   ///< with the count of the data lines before it
  Text out_of_range = {};    ///< with the time
  Text range_advice = {};    ///< follows `out_of_range`, with the count of data lines
  Text summary = {};         ///< after the reading, with the count of data lines; followed by the names
  Text echo = {};            ///< with a column's name and its value
};

extern const TimeSeriesKind liquid_boundaries_series;
extern const TimeSeriesKind sources_series;
extern const TimeSeriesKind sediment_boundaries_series;

class TimeSeriesTable {
 public:
  /// Reads the whole file from its start. Refuses fewer than two data lines, and times that decrease.
  TimeSeriesTable(TextInput& file, const TimeSeriesKind& kind);

  /// The last column of that name, such as Q(2) or TR(1,3).
  std::optional<int> find_column(std::string_view name) const;

  /// The column's value at `time`, s, interpolated linearly. Stops if the time lies more than 1 ms outside the file.
  /// With `listing_due` the value is echoed, unless the previous call asked the same.
  double value(int column, double time, bool listing_due = false);

  int line_count() const { return static_cast<int>(times_.size()); }

  /// The columns' names as the file gives them, T first.
  const std::vector<std::string>& names() const { return names_; }

 private:
  void read_names(TextInput& file);
  void read_data(TextInput& file);
  bool interval_holds(int interval, double time) const;
  void move_to(double time, int column);

  TimeSeriesKind kind_;
  std::vector<std::string> names_;
  std::vector<double> times_;
  std::vector<double> values_;  ///< line after line
  int interval_ = 0;            ///< the line at which the interval used last starts
  std::optional<int> last_column_;
  double last_time_ = 0.0;
};

}  // namespace quirval
