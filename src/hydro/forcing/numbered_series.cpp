/*
 * Links the columns of a time-series file to numbered boundaries or sources and reads their values
 * in time. The constructor refuses columns with numbers that the run does not have and stores the
 * place of each expected column, if there is one; the later calls only look this place up. A
 * missing file or column yields nothing rather than 0, so the caller can tell it from a real zero.
 */
#include "hydro/forcing/numbered_series.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "frame/stop.h"
#include "frame/text/strings.h"

namespace quirval::hydro {
namespace {

/// The item and the tracer that a column such as Q(3) or TR(2,1) names, counting from 1; none for another name.
std::optional<std::pair<int, int>> numbers_in(std::string_view name) {
  for (const std::string_view stem : {"SL(", "Q(", "VIT(", "TR("}) {
    if (!name.starts_with(stem) || !name.ends_with(')')) continue;
    const std::string_view inside = name.substr(stem.size(), name.size() - stem.size() - 1);
    const std::size_t comma = inside.find(',');
    // The digits must fill the whole text: from_chars alone would accept 3x as 3.
    const auto whole = [](std::string_view digits) {
      int value = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      return error == std::errc{} && end == digits.data() + digits.size() ? std::optional<int>(value) : std::nullopt;
    };
    const std::optional<int> item = whole(inside.substr(0, comma));
    // A name without a comma counts as tracer 1, so that Q(3) gives the pair 3 and 1.
    const std::optional<int> tracer = comma == std::string_view::npos ? 1 : whole(inside.substr(comma + 1));
    if (item && tracer) return std::pair(*item, *tracer);
  }
  return std::nullopt;
}

}  // namespace

NumberedSeries::NumberedSeries(FileDescriptor& file, const TimeSeriesKind& kind, int items, int tracers,
                               const Text& items_name) {
  if (!file.is_named()) return;
  if (tracers > most_series_items) fail("TRSCE NOT PROGRAMMED FOR MORE THAN 99 TRACERS");
  table_.emplace(file.text_input(), kind);
  // A column for an item or a tracer that the run does not have would be read by none.
  for (const std::string& padded_name : table_->names()) {
    const std::string_view name = trimmed(padded_name);
    const auto numbers = numbers_in(name);
    if (!numbers) continue;
    const auto [item, tracer] = *numbers;
    // The upper bound on tracers applies to TR alone; otherwise Q(3) would be refused in a run
    // without tracers.
    if (item >= 1 && item <= items && tracer >= 1 && (tracer <= tracers || !name.starts_with("TR("))) continue;
    fail({.fr = "FICHIER {} : LA COLONNE {} NE CORRESPOND A RIEN : {} {} ET {} TRACEURS DANS CE CALCUL",
          .en = "FILE {}: COLUMN {} MATCHES NOTHING: {} {} AND {} TRACERS IN THIS COMPUTATION"},
         file.file_path, name, items, items_name.str(), tracers);
  }
  for (int item = 1; item <= items; ++item) {
    // The order of insertion has to follow SeriesQuantity, with the tracers last, because column()
    // adds the tracer to the quantity's value: TR(2,3) is item 1, tracer 2, and sits at 3 + 2 = 5.
    auto& columns = columns_.emplace_back();
    for (const char* name : {"SL({})", "Q({})", "VIT({})"}) columns.push_back(table_->find_column(compose(name, item)));
    for (int tracer = 1; tracer <= tracers; ++tracer)
      columns.push_back(table_->find_column(compose("TR({},{})", item, tracer)));
  }
}

std::optional<int> NumberedSeries::column(SeriesQuantity quantity, int item, int tracer) const {
  // Without a file columns_ is empty, so it must not be indexed.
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
  // At the start of the run both times coincide and the mean is the discharge at that time. Later,
  // discharges of 2 and 4 at the two ends of a step give 3.
  const double earlier = std::max(clock.flow_time - clock.flow_time_step, clock.start_time);
  const double before = table_->value(*found, earlier, clock.step_listed);
  return 0.5 * (before + table_->value(*found, clock.flow_time, clock.step_listed));
}

}  // namespace quirval::hydro
