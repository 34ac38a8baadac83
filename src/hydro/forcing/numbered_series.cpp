#include "hydro/forcing/numbered_series.h"

#include "frame/stop.h"

namespace quirval::hydro {

NumberedSeries::NumberedSeries(FileDescriptor& file, const TimeSeriesKind& kind, int items, int tracers) {
  if (!file.is_named()) return;
  if (tracers > most_series_items) fail("TRSCE NOT PROGRAMMED FOR MORE THAN 99 TRACERS");
  table_.emplace(file.text_input(), kind);
  for (int item = 1; item <= items; ++item) {
    auto& columns = columns_.emplace_back();
    for (const char* name : {"SL({})", "Q({})", "VIT({})"}) columns.push_back(table_->find_column(compose(name, item)));
    for (int tracer = 1; tracer <= tracers; ++tracer)
      columns.push_back(table_->find_column(compose("TR({},{})", item, tracer)));
  }
}

std::optional<int> NumberedSeries::column(SeriesQuantity quantity, int item, int tracer) const {
  return table_ ? columns_[item][static_cast<int>(quantity) + tracer] : std::nullopt;
}

std::optional<double> NumberedSeries::value(const FlowClock& clock, SeriesQuantity quantity, int item, int tracer) {
  const std::optional<int> found = column(quantity, item, tracer);
  if (!found) return std::nullopt;
  return table_->value(*found, clock.flow_time, clock.step_listed);
}

std::optional<double> NumberedSeries::mean_discharge(const FlowClock& clock, int item) {
  const std::optional<int> found = column(SeriesQuantity::discharge, item, 0);
  if (!found) return std::nullopt;
  const double earlier = std::max(clock.flow_time - clock.flow_time_step, clock.start_time);
  const double before = table_->value(*found, earlier, clock.step_listed);
  return 0.5 * (before + table_->value(*found, clock.flow_time, clock.step_listed));
}

}  // namespace quirval::hydro
