// Reads one time step of an earlier computation into a module's variables. Steps count from 0.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "frame/files/file_table.h"
#include "library/results/variable_set.h"

namespace quirval {

/// A variable to look for, by its 32 characters of name and unit. A blank name matches nothing.
struct FieldRequest {
  std::string name;
  std::span<double> values = {};  ///< where it goes; if empty, it is only looked for
};

/// One request for each row, under the given one of its names. The rows that `wanted` leaves out are only looked for.
/// Further requests may be appended.
std::vector<FieldRequest> field_requests(const VariableSet& variables, const std::vector<bool>& wanted,
                                         std::string OutputVariable::*name = &OutputVariable::input_name);

/// As a step number: the step after the one read last from the same file. Any negative number means the same.
inline constexpr int following_step = -1;

struct StepRequest {
  int npoin = 0;  ///< points of the caller's mesh, all planes together
  int step = following_step;
  bool last_step = false;  ///< the last complete step, whatever `step` says
  bool listing = false;
  bool with_time_step = false;     ///< for `ixor_suite`; the file must then hold two steps
  int nplan = 1;                   ///< planes of the caller's mesh
  std::span<double> history = {};  ///< receives the values that follow the time in its record
  bool finite = false;             ///< a value that is not finite stops the run: the state of a run to continue
};

struct StepRead {
  int step = 0;
  double time = 0.0;             ///< s
  double time_step = 0.0;        ///< on request: since the step before, or for step 0 until the next, s
  std::vector<bool> found = {};  ///< for each request: the file holds it, whether it was read or not
};

/// Reads one step. A file of the same plane mesh with another number of planes is interpolated; any other mesh stops
/// the run. Requests of one name all get its record or, if the file repeats the name, its records in order.
StepRead litenr(MorevanReader& reader, std::span<const FieldRequest> requests, const StepRequest& request);

/// As `litenr`, after checking the file's format and steps and, the first time, listing what it holds.
StepRead ixor_suite(FileDescriptor& file, std::span<const FieldRequest> requests, const StepRequest& request);

}  // namespace quirval
