// Results files and printed fields. A file gets `create_dataset`, then `write_mesh`, then its steps.
#pragma once

#include <span>
#include <string_view>

#include "frame/files/file_table.h"
#include "library/results/variable_set.h"

namespace quirval {

/// Starts the file again, with its title and the names of the rows that are `written`. Like the other writers, it
/// stops unless the file's format is MOREVAN or MOREVAND.
void create_dataset(FileDescriptor& file, std::string_view title, const OutputTable& table);

/// Appends one step at `time`, s, with the rows that are `written`. One without values gets a warning, and zeros.
void write_data(FileDescriptor& file, double time, const VariableSet& variables);

/// The steps at which results are written and printed. Asking with a period below 1 stops the run.
struct OutputSchedule {
  int graphic_period = 1;
  int listing_period = 1;
  int first_graphic_step = 0;
  int first_listed_step = 0;

  bool writes(int step) const;
  bool lists(int step) const;
};

/// Writes the step to the file, and prints the rows that are `listed`, each if the schedule says so.
void ixor_desimp(FileDescriptor& file, double time, int step, const VariableSet& variables,
                 const OutputSchedule& schedule);

/// Prints the name, then the values with their point numbers.
void print_vector(std::span<const double> values, std::string_view name);

}  // namespace quirval
