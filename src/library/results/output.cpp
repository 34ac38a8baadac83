/*
 * Writes and prints the fields of a variable table, row by row. `ixor_desimp` is the entry for a
 * time step: it asks the schedule twice, once for the file and once for the listing, and passes
 * the rows marked `written` or `listed` on. A row without values does not stop the run: it brings
 * a warning, and in the file a field of zeros keeps its place.
 */
#include "library/results/output.h"

#include <string>
#include <vector>

#include "frame/morevan/writer.h"
#include "frame/stop.h"

namespace quirval {
namespace {

void warn_without_values(const Text& heading, int row) {
  say(heading, row + 1);
  say({.fr = "        PAS OU MAL ALLOUEE\n        OU POINTEUR NON ASSOCIE",
       .en = "        NOT OR NOT WELL ALLOCATED\n        OR POINTER NOT ASSOCIATED "});
}

// Multiples count from step 0, not from `first_step`: with a period of 10 and a first step of 15,
// the steps due are 20, 30 and so on. The period is tested first because the remainder by 0 is
// undefined.
bool is_due(int step, int period, int first_step) {
  if (period < 1)
    fail({.fr = "DESIMP : UNE PERIODE DE SORTIE DOIT VALOIR AU MOINS 1, ET NON {}",
          .en = "DESIMP: A PRINTOUT PERIOD MUST BE AT LEAST 1, NOT {}"},
         period);
  return step % period == 0 && step >= first_step;
}

void print_listed(const VariableSet& variables) {
  for (int row = 0; row < variables.size(); ++row) {
    if (!variables.table[row].listed) continue;
    if (const auto values = variables.values(row); !values.empty()) {
      print_vector(values, variables.table[row].name);
    } else {
      warn_without_values({.fr = "DESIMP: VARIABLE NUMERO: {}", .en = "DESIMP: VARIABLE NUMBER: {}"}, row);
    }
  }
}

}  // namespace

void create_dataset(FileDescriptor& file, std::string_view title, const OutputTable& table) {
  // Called only for its check of the format; the precision it returns is not needed here.
  native_precision(file.file_format, "CREATE_DATASET");
  create_dataset_morevan(file.records(), title, file.file_format, written_names(table));
}

void write_data(FileDescriptor& file, double time, const VariableSet& variables) {
  const Precision precision = native_precision(file.file_format, "WRITE_DATA");
  std::vector<std::span<const double>> fields;
  std::vector<std::string> names;
  std::vector<double> zeros;
  for (int row = 0; row < variables.size(); ++row) {
    if (!variables.table[row].written) continue;
    fields.emplace_back(variables.values(row));
    names.push_back(variables.table[row].name);
    if (!fields.back().empty()) continue;
    warn_without_values({.fr = "WRITE_DATA_MOREVAN : VARIABLE NO : {}", .en = "WRITE_DATA_MOREVAN: VARIABLE NO: {}"},
                        row);
    // Rows without values share this one vector. Resizing it again to the same length moves
    // nothing, so spans already taken from it stay valid.
    zeros.resize(variables.npoin);
    fields.back() = zeros;
  }
  // The names serve this check only. The step is written by position, so its `written` rows must
  // be those the dataset was created with, in the same order.
  check_storable(file.records(), precision, time, fields, names);
  write_step_morevan(file.records(), precision, time, fields);
}

bool OutputSchedule::writes(int step) const { return is_due(step, graphic_period, first_graphic_step); }

bool OutputSchedule::lists(int step) const { return is_due(step, listing_period, first_listed_step); }

void ixor_desimp(FileDescriptor& file, double time, int step, const VariableSet& variables,
                 const OutputSchedule& schedule) {
  // The listing period is looked at only after the write, so a bad one stops the run with the step
  // already passed to the file.
  if (schedule.writes(step)) write_data(file, time, variables);
  if (schedule.lists(step)) print_listed(variables);
}

void print_vector(std::span<const double> values, std::string_view name) {
  constexpr std::size_t pairs_per_line = 7;
  std::string lines = compose("\n\n{A32}\n\n", name);
  // A new line starts before points 1, 8, 15 and so on. An empty span leaves just the name.
  for (std::size_t point = 0; point < values.size(); ++point)
    lines += compose("{}{I5}:{G13.5}", point % pairs_per_line == 0 ? '\n' : ' ', point + 1, values[point]);
  write_listing(lines);
}

}  // namespace quirval
