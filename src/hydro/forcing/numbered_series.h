// The columns SL(i), Q(i), VIT(i) and TR(i,j) of a time-series file, for liquid boundaries or for sources.
#pragma once

#include <optional>
#include <vector>

#include "frame/files/file_table.h"
#include "frame/text/time_series.h"
#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

enum class SeriesQuantity { level, discharge, velocity, tracer };

/// Names have room for numbers of two digits.
inline constexpr int most_series_items = 99;

/// An item is a boundary or a source. Items and tracers count from 0.
class NumberedSeries {
 public:
  /// Reads the file if it is named. A column for an item or a tracer beyond those counted stops the run, calling the
  /// items by `items_name`.
  NumberedSeries(FileDescriptor& file, const TimeSeriesKind& kind, int items, int tracers, const Text& items_name);

  bool has_file() const { return table_.has_value(); }

  /// The value at the clock's time, or nothing without such a column.
  std::optional<double> value(const FlowClock& clock, SeriesQuantity quantity, int item, int tracer = 0);

  /// The mean of the discharges at the clock's time and one step earlier, but not before the start of the run.
  std::optional<double> mean_discharge(const FlowClock& clock, int item);

 private:
  std::optional<int> column(SeriesQuantity quantity, int item, int tracer) const;

  std::optional<TimeSeriesTable> table_;
  std::vector<std::vector<std::optional<int>>> columns_;  ///< [item][quantity + tracer]
};

}  // namespace quirval::hydro
