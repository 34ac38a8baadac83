// Compares the last results of a run with a reference file.
#pragma once

#include <string_view>
#include <vector>

#include "frame/files/file_table.h"
#include "library/results/variable_set.h"

namespace quirval {

struct Validation {
  std::string_view module_name;
  FileDescriptor& reference;   ///< knows the variables by their input names
  FileDescriptor& results;     ///< knows them by their output names
  std::vector<bool> compared;  ///< for each row of the table
  int step = 0;                ///< the time step at which the comparison is made
};

/// At the validation's step, reads the last record of both files and prints each variable's largest difference. At any
/// other step it does nothing. The module's vectors are not touched.
void ixor_valida(const Validation& validation, const VariableSet& variables, int step);

}  // namespace quirval
